#include "progress/MissionDisplayClipClass.h"

#include "progress/FadedArt.h"

#include <charconv>

#include "general/GameParts.h"
#include "platform/display/TextField.h"
#include "progress/PlibStats.h"

using game::fadeArtKeepingTexts;

int MissionDisplayClipClass::missionNumber(const std::string& instanceName) {
  if (instanceName.size() < 2) return 0;
  int n = 0;
  const char* first = instanceName.data() + 1;
  const char* last = instanceName.data() + instanceName.size();
  auto [p, ec] = std::from_chars(first, last, n);
  // The number must reach the end of the name: "_17" gives 17, but "_17b" stops at the b and gives
  // 0.
  if (ec != std::errc() || p != last || n < 1 || n > PlibStats::MISSIONCOUNT) return 0;
  return n;
}

void MissionDisplayClipClass::constructed() {
  addEventListener(rt::EventType::AddedToStage, [this](rt::Event& e) {
    // Ignores an event aimed at another object.
    if (e.target == this) setUp();
  });
}

void MissionDisplayClipClass::setUp() {
  int n = missionNumber(name());
  if (n == 0) return;  // a line the art did not number shows what the art put there
  if (auto text = child<rt::TextField>("missionDisplay")) {
    text->setText(PlibStats::missionTexts[size_t(n - 1)]);
    // The longest lines are set a little smaller so they stay inside their pill's rounded end.
    rt::TextFormatDef f = text->format();
    while (text->textWidth() > TEXT_ROOM && f.size > MIN_TEXT_SIZE) {
      f.size -= 0.5;
      text->setFormat(f);
    }
  }
  fadeArtKeepingTexts(*this, parts_.stats->missionsAccomplished[size_t(n - 1)] ? 1.0 : NOT_DONE_ALPHA);
}
