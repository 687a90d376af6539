// Drubble: command line, then the desktop or the headless host.
#include <iostream>

#include "game/GameBoot.h"
#include "hosts/common/App.h"
#include "hosts/common/Options.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/sdl/SdlHost.h"

int main(int argc, char** argv) {
  host::ParseResult parsed = host::parseCommandLine(argc, argv);
  if (!parsed.ok) {
    std::cerr << "drubble: " << parsed.error << "\n\n" << host::usageText();
    return 2;
  }
  const host::Options& o = parsed.options;
  if (o.help) {
    std::cout << host::usageText();
    return 0;
  }
  if (o.version) {
    std::cout << host::versionText();
    return 0;
  }
  host::App app(o);
  std::string error;
  int failure = 1;
  if (!app.start(&error, &failure)) {
    std::cerr << "drubble: " << error << "\n";
    return failure;
  }
  int status = o.headless ? host::HeadlessHost(app).run() : host::SdlHost(app).run();
  // Let go of the game's clips while the runtime is still whole.
  game::resetAll();
  return status;
}
