// The plug-in's process-wide state: one player per process, owned by the first instance that asks for it.
// Everything here belongs to the browser's main thread unless its comment says otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/http_request.h"
#include "display/plugin_rects.h"
#include "plugin/np_interface.h"
#include "plugin/plugin_thread.h"

class OVPluginWindow;

// The browser's function table, kept by NP_Initialize; null before it.
extern NPBrowserFuncs* browser;
// The instance that owns the player; null while no player runs.
extern std::atomic<NPP> g_instance;
// Set while a player runs: later instances are refused.
extern bool g_isPlayerRunning;
// The page runs in Safari: set from the "browser" attribute.
extern bool g_IsPluginSafari;
// The "appletsrc", "commandline" and "resources" attributes, and the page's folder.
extern std::string m_RemoteAppletPath;
extern std::string m_CommandArgs;
extern std::string m_Resources;
extern std::string m_BaseUrl;
// The applet download thread, which becomes the engine thread; none until the applet download starts.
extern plugin_thread_type g_thread;
// Set when the player stops; stops the splash. Read by the download thread.
extern std::atomic<bool> m_DoAbort;
// The splash is shown; its byte counts are shown.
extern std::atomic<bool> g_drawProgress;
extern std::atomic<bool> g_drawProgressText;
// The applet's size and the bytes received, for the splash; written by the download thread.
extern std::atomic<int64_t> g_totalAppletSize;
extern std::atomic<int64_t> g_currentAppletSize;
// The page location has arrived and the applet download has started.
extern bool g_isAppletRunning;
// The browser's window record of the playing instance, and the engine's window over its port.
extern NPWindow* g_npwindow;
extern OVPluginWindow* g_pluginWindow;
// Download requests waiting for the browser thread, one back-end reference each; guarded by a lock of their
// own (never g_Lock, which a frame waiting on one of them holds).
extern std::vector<IHttpRequest*> g_GetUrlNotifyList;
extern std::mutex g_GetUrlNotifyLock;
// The plug-in's own lock: guards the geometry below and the work kept pending for g_Lock. Any thread.
extern std::mutex m_PluginLock;
// g_Rect and g_RectClip (display/plugin_rects.h), written under this lock: the plug-in's rectangle in the
// port (top = minus the port's vertical offset, left = minus its horizontal one, bottom and right from the
// window record's size) and the browser's clip rectangle.
// A copy of the port record and the plug-in's size from the latest window record; no pixels before the first.
// The splash paints into the port only while it holds the lock: once NPP_SetWindow has stored a new record,
// no thread writes into the pixels of an earlier one.
extern NPPort g_Port;
extern uint32_t g_WindowWidth;
extern uint32_t g_WindowHeight;
// A resize of the engine's window waits for the next null event that can take g_Lock at once.
extern bool g_needResize;
// "SendMessage" texts waiting for the same, oldest first, and what they cost (Message_cost).
extern std::vector<std::string> g_PendingMessages;
extern uint64_t g_PendingMessageBytes;
// What the applet's queue held when the plug-in last had g_Lock: at least what it holds now, since only the
// applet takes messages out while the plug-in waits for the lock.
extern uint64_t g_QueuedMessageBytes;
// The transfer lock: guards the counter of transfer file names; null while it does not exist.
extern std::unique_ptr<std::mutex> m_CurlLock;
// The plug-in's own transfer files, deleted when the player stops.
extern std::vector<std::string> m_TempFilenames;

// The last press, browser thread only: a button is down, and the button state it was pressed with (0xffff
// before the first press).
extern bool g_isMouseDown;
extern uint32_t g_lastButtonDown;

// Any thread: asks the browser to run a null event (message 99) through NPP_HandleEvent soon.
void Post_null_event();

// Sets every item above to its state at the start of a process, deleting what it owns.
void Init_plugin_state();
