#pragma once
// Pictures from outside (house ads) decoded away from the game thread: a picture that takes long
// to decode never holds up a tick. The desktop decodes on a worker thread of its own, the page
// hands the bytes to the browser's own decoder (createImageBitmap), which works off the page's
// main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"

namespace rt {

// The picture, or null and a reason.
using PictureReady = std::function<void(std::shared_ptr<BitmapData> picture, const std::string& error)>;

// Starts decoding; `ready` runs later, on the game thread, inside deliverDecodedPictures (never
// from within this call). The limits are those of BitmapData::decodeImage.
void decodePictureAsync(std::vector<uint8_t> bytes, const PictureLimits& limits, PictureReady ready);
// Runs `ready` for every picture finished since the last call. Hosts call it every tick.
void deliverDecodedPictures();
// Until no picture is being decoded (finished ones may wait for delivery); false at the time-out.
bool waitPicturesDecoded(long timeoutMs);

}  // namespace rt
