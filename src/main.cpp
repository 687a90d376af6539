// Drubble: command line, then the desktop or the headless host.
#include <iostream>
#include <memory>

#include "hosts/common/App.h"
#include "hosts/common/Options.h"
#include "hosts/common/RunLinkCommand.h"
#include "hosts/common/Signals.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/sdl/SdlHost.h"
#include "platform/services/Printable.h"

int main(int argc, char** argv) {
  host::ParseResult parsed = host::parseCommandLine(argc, argv);
  if (!parsed.ok) {
    std::cerr << "drubble: " << rt::printable(parsed.error) << "\n\n" << host::usageText();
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
  if (!o.link.empty()) {
    std::string error;
    const int status = host::printRunLink(o, &error);
    if (status != 0) std::cerr << "drubble: " << rt::printable(error) << "\n";
    return status;
  }
  // Before the window: SDL leaves handlers it finds in place.
  host::signals::catchLeaving();
  host::App app(o);
  // The process plays this one game: its world is in force for every call the hosts make.
  rt::World::Enter inGame(app.world());
  // The host is in force before the game starts: the game's first steps may read files.
  std::unique_ptr<host::HeadlessHost> headless;
  std::unique_ptr<host::SdlHost> window;
  if (o.headless) headless = std::make_unique<host::HeadlessHost>(app);
  else window = std::make_unique<host::SdlHost>(app);
  // The window comes first: its size decides the density the art is loaded at.
  if (window && !window->open()) return 1;
  std::string error;
  int failure = 1;
  if (!app.start(&error, &failure)) {
    std::cerr << "drubble: " << rt::printable(error) << "\n";
    return failure;
  }
  int status = headless ? headless->run() : window->run();
  // A window's loop ends only when the player leaves (or on a fault); a headless run's at its
  // tick count, which is no leaving: its sessions stay what they were.
  const int signal = host::signals::leaving();
  if (signal != 0 || (window && status == 0)) app.leaving();
  // A fault the run already stopped on was told once.
  if (!app.finish(&error) && status == 0) {
    std::cerr << "drubble: " << rt::printable(error) << "\n";
    status = 1;
  }
  if (signal != 0 && status == 0) status = 128 + signal;
  return status;
}
