// Pictures decoded off the game thread reach it only when it asks for them.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <thread>

#include "platform/bitmap/PictureDecodeAsync.h"

namespace {

// The PNG writer may hand over its output in several pieces, so each call adds to the end of the
// vector passed as ctx.
void appendBytes(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(ctx);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

TEST(PictureDecodeAsync, AnswersComeOnlyWithDeliveryOnTheThreadThatDelivers) {
  // Two rows of two RGBA pixels, 8 bytes a row: red and blue, then green and a fully clear pixel
  // that still carries colour 9, 9, 9.
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 9, 9, 9, 0};
  std::vector<uint8_t> png;
  ASSERT_TRUE(stbi_write_png_to_func(appendBytes, &png, 2, 2, 4, rgba, 8));
  struct Answer {
    int calls = 0;
    std::shared_ptr<rt::BitmapData> picture;
    std::string error;
    std::thread::id thread;
  };
  Answer good, bad;
  // The callback keeps a reference to its Answer, so good and bad must outlive the delivery that
  // fills them in.
  auto into = [](Answer& a) {
    return [&a](std::shared_ptr<rt::BitmapData> p, const std::string& e) {
      ++a.calls;
      a.picture = std::move(p);
      a.error = e;
      a.thread = std::this_thread::get_id();
    };
  };
  rt::decodePictureAsync(png, rt::PictureLimits{}, into(good));
  rt::decodePictureAsync({'n', 'o', 'p', 'e'}, rt::PictureLimits{}, into(bad));
  EXPECT_EQ(good.calls + bad.calls, 0);  // never from within the call
  ASSERT_TRUE(rt::waitPicturesDecoded(10000));
  EXPECT_EQ(good.calls + bad.calls, 0);  // decoded, but not delivered yet
  rt::deliverDecodedPictures();
  EXPECT_EQ(good.calls, 1);
  EXPECT_EQ(bad.calls, 1);
  EXPECT_EQ(good.thread, std::this_thread::get_id());
  ASSERT_TRUE(good.picture) << good.error;
  // Bytes come in as R, G, B, A but read back as ARGB, so 255, 0, 0, 255 becomes 0xFFFF0000.
  EXPECT_EQ(good.picture->getPixel32(0, 0), 0xFFFF0000u);
  // At alpha 0 the colour 9, 9, 9 does not survive: the whole pixel reads as 0.
  EXPECT_EQ(good.picture->getPixel32(1, 1), 0u);
  EXPECT_FALSE(bad.picture);
  EXPECT_NE(bad.error.find("not a PNG or JPEG"), std::string::npos) << bad.error;
  rt::deliverDecodedPictures();
  EXPECT_EQ(good.calls, 1);  // once only
}

}  // namespace
