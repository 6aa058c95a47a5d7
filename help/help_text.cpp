// SPDX-License-Identifier: MIT
#include "help/help_text.h"

namespace tarvolo::help {

namespace {

// One string literal per line, so each line's trailing space stays visible here.
constexpr std::string_view kHelpText =
    "How to start from the Runway\r\n"
    "========================\r\n"
    "\r\n"
    "Make sure the nose of the plane is pointed exactly on the end of the runway. \r\n"
    "Move the nose of the plane up, and then give a little thrust (press the <Home> \r\n"
    "key). Keep the <Home> key pressed, until the thrust label indicates that the \r\n"
    "thrust <> 1.\r\n"
    "\r\n"
    "How to land on the runway\r\n"
    "======================\r\n"
    "\r\n"
    "If the middle stripes on the runway are on a straight line to the runway:\r\n"
    "\r\n"
    "________________________\r\n"
    "                    /|\\\r\n"
    "                  /  |  \\\r\n"
    "\r\n"
    "You can land on the runway perfectly. To do that, make sure that the nose of \r\n"
    "the plane is pointed on the middle of the end of the runway. Then lower thrust \r\n"
    "to +/- 0.6. If you almost hit the runway, put your nose up to the horizon, and \r\n"
    "lower thrust further, until you stop.\r\n"
    "\r\n"
    "Radar\r\n"
    "=====\r\n"
    "\r\n"
    "On the radar you can see: your position; and the airport's position.\r\n";

}  // namespace

// Returns a view of characters in static storage, so nothing is copied and the view stays valid
// for the whole run. Its length is fixed at compile time and leaves out the literal's terminating
// null, so a caller passes on data() together with size(), as textForBox does before it turns each
// CR LF into one LF. An edit to the text must also update the line and character counts stated at
// the declaration.
std::string_view helpText() { return kHelpText; }

}  // namespace tarvolo::help
