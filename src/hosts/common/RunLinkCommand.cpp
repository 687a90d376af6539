/*
 * Turns a recording file into a link on standard output, in a chain of steps that stops at the
 * first failure: settings, file, parse, rewrite, link. Each failure leaves through one helper,
 * which pairs the message with the exit status.
 */
#include "hosts/common/RunLinkCommand.h"

#include <cstdio>
#include <iostream>

#include "hosts/common/App.h"
#include "hosts/common/DesktopHost.h"
#include "platform/services/Settings.h"
#include "recording/RunLink.h"
#include "recording/RunRecording.h"

namespace host {

int printRunLink(const Options& options, std::string* error) {
  auto refuse = [&](const std::string& why, int status) {
    if (error) *error = why;
    return status;
  };
  DesktopHost files;
  std::string why;
  // Comes before the other steps because the link is built on pageUrl, which is looked up in the
  // settings further down.
  if (!App::readSettings(options, &why)) return refuse(why, 2);
  const std::string& file = options.link;
  std::string bytes;
  switch (rt::host().readFile(file, bytes, &why, recording::MAXBYTES)) {
    case rt::Host::ReadResult::Ok: break;
    case rt::Host::ReadResult::Missing: return refuse(App::badFileLine("--link", file, "no such file"), 2);
    case rt::Host::ReadResult::TooLarge:
      return refuse(App::badFileLine("--link", file, "larger than any run recording (at most " +
                                                         std::to_string(recording::MAXBYTES) + " bytes)"),
                    2);
    // The host may fail without giving a reason, so a general one stands in and the line never
    // ends in nothing.
    case rt::Host::ReadResult::Failed: return refuse(App::badFileLine("--link", file, why.empty() ? "cannot read it" : why), 2);
  }
  recording::RunRecording rec;
  if (!recording::readRunRecording(bytes, rec, &why)) return refuse(App::badFileLine("--link", file, why), 2);
  // Written again, so one run gives one link however its file was laid out.
  std::string canonical;
  if (!recording::writeRunRecording(rec, canonical, &why)) return refuse(App::badFileLine("--link", file, why), 2);
  const std::string page = rt::Settings::get("pageUrl");
  if (page.empty())
    return refuse("--link needs the setting pageUrl, the address the page is served at (it is empty)", 2);
  std::string link;
  if (!recording::makeRunLink(page, canonical, link, &why)) return refuse("the setting pageUrl \"" + page + "\": " + why, 2);
  std::cout << link << '\n' << std::flush;
  // The flush above has to come first: a full disk or a closed pipe may show only when the
  // buffered text is really written, and the stream's state is tested after that.
  if (!std::cout) return refuse("cannot write the link to the standard output", 1);
  return 0;
}

}  // namespace host
