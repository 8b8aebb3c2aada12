// The applet download: from the page's location to the applet's URL, the download thread that polls the
// applet request while the splash shows, then runs the engine on itself; and the page's resource list.
#pragma once

#include <map>
#include <string>

// The alert of an applet that could not be downloaded.
constexpr const char* kAppletNotFoundText = "The applet could not be found";
constexpr const char* kAppletNotFoundTitle = "Error";

// How often the download thread looks at the applet request, in milliseconds.
constexpr int kAppletPollMs = 100;

// Browser thread, end of the page-location stream: the page folder into m_BaseUrl, the applet URL into
// m_RemoteAppletPath, the applet's folder as the manager's base URL; then the applet download and the
// page's resources start.
void Page_location_arrived(const std::string& page_url);

// Requests the applet file and starts the download thread with the request's reference.
void StartAppletDownload();

// The download thread (holder: the applet request, whose reference it owns): while the window lives, polls
// the request, posting an update event every 100 ms; then either alerts that the applet could not be found
// or runs OVXMain on itself, from then on as the engine thread.
void AppletDownloadThreadProc(void* holder);

// Reads m_Resources into list; a malformed item shows the format alert and ends the reading.
void ParseResourceList(std::map<std::string, std::string>& list);

// Starts a download of every listed resource, in the order of their names, against the page folder.
void StartPreResourceLoading();
