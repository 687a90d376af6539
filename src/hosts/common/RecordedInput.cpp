/*
 * Moves input events between the process's tick count and a recording's, using one table of kind
 * pairs read in both directions.
 */
#include "hosts/common/RecordedInput.h"

namespace host {

namespace {

using K = InputEvent::Kind;
using R = recording::Event::Kind;

constexpr std::pair<K, R> kKinds[] = {
    {K::KeyDown, R::KeyDown},         {K::KeyUp, R::KeyUp},           {K::PointerDown, R::PointerDown},
    {K::PointerUp, R::PointerUp},     {K::PointerMove, R::PointerMove}, {K::Back, R::Back},
    {K::Deactivate, R::Deactivate}, {K::Activate, R::Activate},     {K::Gamepad, R::Gamepad},
};

}  // namespace

bool toRecorded(const InputEvent& e, long long runStart, recording::Event& out) {
  // The run's first tick becomes 1: with runStart 100, tick 100 gives 1, while tick 99 gives 0 and
  // is refused. The range is checked before the narrowing to uint32_t and before out is touched.
  const long long tick = e.tick - runStart + 1;
  if (tick < 1 || tick > recording::MAXTICKS) return false;
  out = recording::Event{};
  out.tick = uint32_t(tick);
  for (auto [k, r] : kKinds)
    if (k == e.kind) out.kind = r;
  out.code = e.code;
  out.x = e.x;
  out.y = e.y;
  return true;
}

InputEvent fromRecorded(const recording::Event& e, long long runStart) {
  InputEvent out;
  out.tick = runStart + e.tick - 1;
  for (auto [k, r] : kKinds)
    if (r == e.kind) out.kind = k;
  out.code = e.code;
  out.x = e.x;
  out.y = e.y;
  return out;
}

}  // namespace host
