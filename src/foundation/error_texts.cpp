// The error tables: severity, detail mode, alert title and message of each error type.
#include "foundation/errors.h"

#include <iterator>

// Holds the fixed part of every error report and finds the row for an error type. Error_row hands
// out pointers into the constant table; Format_error_text takes the message and detail mode from a
// row, and OVError takes the title and the severity that decides whether the run ends. The macros
// are string literals that join with their neighbours at compile time, so changing one changes
// each row that uses it.
#define OV_PLAYER "Orvantium 3D Player"
#define OV_DOWNLOAD_PAGE "http://www.orvantium.example/player/download"
#define OV_HOME_PAGE "http://www.orvantium.example"

namespace {

// The rows carry no type number, so their order must follow ErrType: type k sits at index k - 1.
// kErrFile, for example, is 7 and uses index 6, with severity 1 (the run ends) and detail 2 (code
// and source position). Messages have no closing full stop, because Format_error_text adds either
// a full stop or a colon and the caller's detail.
const ErrorRow s_ErrorRows[] = {
    {0, 0, OV_PLAYER "  Copyright (c) the Orvantium developers. All rights reserved.",
     OV_PLAYER " for Linux x86_64, version 1.0"},
    {2, 2, OV_PLAYER ": A System Error has occured",
     OV_PLAYER " must exit, because a system error has occured"},
    {0, 1, OV_PLAYER ": An Exception has occured",
     OV_PLAYER " must exit, because a machine exception has occured"},
    {2, 2, OV_PLAYER ": Out of Memory",
     OV_PLAYER " must exit.  Try increasing the application's memory size"},
    {2, 2, OV_PLAYER ": An Application Error has occured",
     OV_PLAYER " must exit, because an application error has occured"},
    {2, 2, OV_PLAYER ": An Internal Error has occured",
     OV_PLAYER " must exit, because an application internal error has occured"},
    {1, 2, OV_PLAYER ": A System Error has occured",
     OV_PLAYER " must close, because a system error has occured"},
    {1, 2, OV_PLAYER ": Out of Memory",
     OV_PLAYER " must close.  Try closing other open applets, or increasing the application's memory size"},
    {1, 2, OV_PLAYER ": An Application Error has occured",
     OV_PLAYER " must close, because an application error has occured"},
    {1, 2, OV_PLAYER ": An Internal Error has occured",
     OV_PLAYER " must close, because an application internal error has occured"},
    {1, 1, OV_PLAYER ": A window is missing from the EMBED tag",
     "This applet contains pictures that do not have corresponding EMBED tags in the web page's HTML.  "
     "Please contact the author of this web page"},
    {1, 1, OV_PLAYER ": Not an applet file",
     "The selected file is not recognized as an applet file.  The file's contents may be damaged"},
    {1, 1, OV_PLAYER ": Incomplete applet file",
     "The applet file appears to be incomplete.  Try reloading the applet or the web page.  "
     "If you continue to see this error, try emptying your web browser's cache"},
    {1, 1, OV_PLAYER ": Unsupported file version number",
     "Please install the latest version of this player from " OV_DOWNLOAD_PAGE
     " .  The applet has a version number that this player does not support"},
    {1, 1, OV_PLAYER ": Obsolete version",
     "Please install the latest version of this player from " OV_DOWNLOAD_PAGE " .  The applet cannot be opened"},
    {0, 1, OV_PLAYER ": Obsolescent version",
     "The applet can be opened, but a newer version of this player is available from " OV_DOWNLOAD_PAGE
     " and is recommended to view the file"},
    {1, 2, OV_PLAYER ": An Internal Error has occured",
     OV_PLAYER " must close, because an internal bad case error has occured"},
    {0, 2, OV_PLAYER ": Program Statistics", "Available benchmarking information"},
    {1, 1, OV_PLAYER ": Expired applet file",
     "The applet file is in an old format and has expired.  If you are the author of the applet, "
     "visit Orvantium's web site at " OV_HOME_PAGE " to download a newer version of Orvantium Studio"},
    {0, 2, OV_PLAYER, ""},
    {1, 1, OV_PLAYER ": Information", "This applet requires a newer version of the Orvantium Player"},
};
// The array takes its size from its rows, so a row added or removed without changing kErrTypeCount
// stops the build. Two rows in the wrong order would still pass.
static_assert(std::size(s_ErrorRows) == kErrTypeCount, "one row per error type");

}  // namespace

// An ErrType can hold any int, so the range is tested before indexing: 21 gives the last row,
// while 0 and 22 give null.
const ErrorRow* Error_row(ErrType type) {
  if (type < 1 || type > kErrTypeCount) return nullptr;
  return &s_ErrorRows[type - 1];
}
