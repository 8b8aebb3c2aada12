// The plug-in against a browser double in-process: events and their answers, the page requests of the
// applet, "SendMessage", the object the browser is handed, the streams of the page location, the applet and
// the page's resources, and the lock rules (nothing on the browser thread waits for g_Lock).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/scoped_env.h"
#include "render/video_settings.h"
#include "display/video_windows.h"
#include "foundation/budgets.h"
#include "foundation/exit.h"
#include "foundation/message_queue.h"
#include "host/device_host.h"
#include "host/device_layer.h"
#include "host/curl_downloader.h"
#include "host/download_manager.h"
#include "host/event_queues.h"
#include "host/host_inbox.h"
#include "host/host_window.h"
#include "host/resource_loader.h"
#include "host/script_messages.h"
#include "foundation/engine_lock.h"
#include "orvhost_page.h"
#include "ov_test.h"
#include "platform/fake_device_host.h"
#include "platform/gl_layer.h"
#include "plugin/page_params.h"
#include "plugin/plugin_entries.h"
#include "plugin/plugin_events.h"
#include "plugin/plugin_instance.h"
#include "plugin/plugin_scripting.h"
#include "plugin/plugin_state.h"
#include "plugin/plugin_streams.h"
#include "foundation/stack_mutex.h"
#include "render/display_windows.h"

namespace {

// What the plug-in asked of the browser double.
struct browser_record {
  // Taken by the URL and wake callbacks and by Notified(), so a list is never copied while a
  // callback is adding to it.
  std::mutex lock;
  std::vector<std::string> notify_urls;      // NPN_GetURLNotify, in order
  std::vector<void*> notify_data;
  std::vector<std::string> get_urls;         // NPN_GetURL: url, then " target" when there is one
  std::string user_agent;
  int wakes = 0;
  // Objects made by Create_object and not yet released to zero; whatever is left here at the end
  // of a test is freed by TearDown.
  std::set<NPObject*> objects;
};

// One record serves the whole process, built at its first use, so SetUp has to clear what an
// earlier test left in its lists.
browser_record& Record() {
  static browser_record record;
  return record;
}

// Only notes the request and accepts it. No stream follows by itself: the test plays the browser's
// next step with Stream(), whenever it wants the answer to arrive.
NPError Get_url_notify(NPP, const char* url, const char*, void* data) {
  std::lock_guard<std::mutex> hold(Record().lock);
  Record().notify_urls.push_back(url);
  Record().notify_data.push_back(data);
  return kNPErrNoError;
}

NPError Get_url(NPP, const char* url, const char* target) {
  std::lock_guard<std::mutex> hold(Record().lock);
  Record().get_urls.push_back(std::string(url) + (target ? std::string(" ") + target : ""));
  return kNPErrNoError;
}

// No repaint follows an invalidation here; a test that wants painting sends kNPUpdateEvent or a
// null event itself.
void Invalidate_rect(NPP, NPRect*) {}

// An empty record stands for a browser that gives no user agent. The pointer goes into the
// record's own string, so it holds only until a test assigns user_agent again.
const char* User_agent(NPP) { return Record().user_agent.empty() ? nullptr : Record().user_agent.c_str(); }

void Wake(NPP, const NPEvent*) {
  std::lock_guard<std::mutex> hold(Record().lock);
  Record().wakes++;
}

// Equal names must give the same pointer, because identifiers are compared by value and not by
// text. The set's nodes do not move when others are inserted, so an identifier handed out earlier
// stays valid for the rest of the process, across tests too.
void Get_string_identifiers(const NPUTF8** names, int32_t count, NPIdentifier* identifiers) {
  static std::set<std::string> interned;
  for (int32_t i = 0; i < count; i++) identifiers[i] = const_cast<char*>(interned.insert(names[i]).first->c_str());
}

// The class only allocates; the class pointer and the first reference are the browser's to set, as
// NPN_CreateObject does. The caller owns that one reference.
NPObject* Create_object(NPP npp, NPClass* aClass) {
  NPObject* object = aClass->allocate(npp, aClass);
  object->_class = aClass;
  object->referenceCount = 1;
  Record().objects.insert(object);
  return object;
}

NPObject* Retain_object(NPObject* object) {
  object->referenceCount++;
  return object;
}

// At the last reference the object leaves the set before it is freed, otherwise TearDown would
// deallocate it a second time.
void Release_object(NPObject* object) {
  if (--object->referenceCount > 0) return;
  Record().objects.erase(object);
  object->_class->deallocate(object);
}

NPIdentifier Identifier(const char* name) {
  NPIdentifier identifier = nullptr;
  Get_string_identifiers(&name, 1, &identifier);
  return identifier;
}

// The applet's display window, 16 x 16, shown on the plug-in's window (mainWindow, set by the first
// NPP_SetWindow) through the software rasteriser, with no user settings; closed with the video layer.
struct engine_window {
  // The GL layer is told to fail before Init_video, so that the video layer already finds it
  // failing when it starts. The window is opened last, once the video and display layers and the
  // show mode are set.
  engine_window() {
    Init_exit_handlers();
    Init_video_settings();
    OVGLContext::Set_failing(true);
    Init_video();
    Init_display();
    Set_show_mode(show_in_video_window);
    id = Open_window("applet", {16, 16}, {8, 8});
  }
  // The window is closed while the video layer still exists, and GL failing is switched off again
  // because that flag would otherwise carry over into later tests.
  ~engine_window() {
    Close_window(id);
    Cleanup_video(nullptr);
    ResetInitVideo();
    OVGLContext::Set_failing(false);
    Init_exit_handlers();
  }
  // Declared before env_home, which takes its path. Both are built before the constructor's body
  // runs and outlive the destructor's body, so the engine never runs here with the real HOME.
  ovtest::TempDir home;
  ovtest::ScopedEnv env_home{"HOME", home.path().c_str()};
  int32_t id = 0;
};

class PluginBrowserTest : public testing::Test {
 protected:
  // Process-wide state is reset first, then the function table is filled, and only then is
  // NP_Initialize called, since it is handed that table. No instance exists yet: a test makes one
  // with Play().
  void SetUp() override {
    Init_plugin_state();
    mainWindow = nullptr;
    Record().notify_urls.clear();
    Record().notify_data.clear();
    Record().get_urls.clear();
    Record().user_agent.clear();
    funcs_.version = kNPScriptingVersion;
    funcs_.geturlnotify = Get_url_notify;
    funcs_.geturl = Get_url;
    funcs_.invalidaterect = Invalidate_rect;
    funcs_.uagent = User_agent;
    funcs_.wake = Wake;
    funcs_.getstringidentifiers = Get_string_identifiers;
    funcs_.createobject = Create_object;
    funcs_.retainobject = Retain_object;
    funcs_.releaseobject = Release_object;
    NP_Initialize(&funcs_);
    ovtest::Clear_alerts();
    Init_host_inbox();
    Init_event_queues();
    {
      // The script requests are a global list with a lock of its own; entries left by an earlier
      // test would go out on this test's null events and show up in get_urls.
      std::lock_guard<std::mutex> hold(g_ScriptCodeLock);
      g_ScriptCodeList.clear();
    }
    g_MessageQueue = new OVMessageQueue;
  }
  void TearDown() override {
    // A test may have destroyed the player itself, in which case there is nothing left to destroy.
    // The message queue is deleted further down, so it still exists while NPP_Destroy runs.
    if (g_instance != nullptr) NPP_Destroy(g_instance, nullptr);
    // Objects still recorded are freed whatever their reference count says. The loop runs over a
    // copy, so a change to the set during a deallocation cannot upset it.
    for (NPObject* object : std::set<NPObject*>(Record().objects)) object->_class->deallocate(object);
    Record().objects.clear();
    delete g_MessageQueue;
    g_MessageQueue = nullptr;
    Register_focus_event(false);
    Set_device_host(nullptr);
    Init_plugin_state();
    mainWindow = nullptr;
  }

  // A playing instance with a window: the manager exists and the page-location request waits.
  void Play(std::vector<std::pair<std::string, std::string>> attributes = {{"appletsrc", "apps/a.ovvm"}}) {
    // NPP_New gets raw pointers into these strings, so they are moved into the fixture first and
    // the pointers taken afterwards; the text then stays valid for the rest of the test.
    attributes_ = std::move(attributes);
    std::vector<char*> names, values;
    for (auto& [name, value] : attributes_) {
      names.push_back(name.data());
      values.push_back(value.data());
    }
    char type[] = "application/x-orvantium";
    ASSERT_EQ(NPP_New(type, &instance_, 1, int16_t(names.size()), names.data(), values.data(), nullptr), 0);
    // Window and port are members because tests change them later and pass the same record to
    // NPP_SetWindow again, as a browser does on a resize.
    window_ = {&port_, 0, 0, 16, 16, {0, 0, 16, 16}};
    ASSERT_EQ(NPP_SetWindow(&instance_, &window_), 0);
  }

  // What message means depends on the event: for a key the code sits from bit 8 up, so code 53 is
  // passed as 53 << 8, while for a press it is the plain button state. The point is stored with
  // the vertical coordinate first, hence {v, h} against the order of the parameters.
  int16_t Event(uint16_t what, uintptr_t message = 0, uint16_t modifiers = 0, int16_t h = 0, int16_t v = 0) {
    NPEvent event = {};
    event.what = what;
    event.message = message;
    event.modifiers = modifiers;
    event.where = {v, h};
    return NPP_HandleEvent(&instance_, &event);
  }

  // Streams data for the URL the plug-in asked for last with that URL; as-file when file is given.
  void Stream(const std::string& url, const std::string& data, const std::string& file = "", NPReason reason = 0) {
    // The calls follow the browser's order: new stream, at most one write at offset 0, the file
    // name if there is one, then destroy with the reason. Empty data makes no write at all, which
    // is how a failed request looks. The URL must be one the plug-in has asked for, or
    // NPP_NewStream refuses it.
    NPStream stream = {};
    stream.url = url.c_str();
    stream.end = uint32_t(data.size());
    uint16_t type = 0;
    ASSERT_EQ(NPP_NewStream(&instance_, nullptr, &stream, 0, &type), 0) << url;
    if (!data.empty()) {
      ASSERT_EQ(NPP_Write(&instance_, &stream, 0, int32_t(data.size()), const_cast<char*>(data.data())),
                int32_t(data.size()));
    }
    if (!file.empty()) NPP_StreamAsFile(&instance_, &stream, file.c_str());
    NPP_DestroyStream(&instance_, &stream, reason);
  }

  // Gives back a copy, so the caller can compare it without holding the lock.
  std::vector<std::string> Notified() {
    std::lock_guard<std::mutex> hold(Record().lock);
    return Record().notify_urls;
  }

  NPBrowserFuncs funcs_ = {};
  NPP_t instance_ = {};
  std::vector<std::pair<std::string, std::string>> attributes_;
  uint32_t pixels_[256] = {};
  NPPort port_ = {pixels_, 16, 16, 0, 0};
  NPWindow window_ = {};
  ovtest::TempDir folder_;
};

TEST_F(PluginBrowserTest, KeysMapThroughTheKeyTableWithTheirModifiers) {
  Play();
  struct Case {
    uint32_t code;
    uint16_t modifiers;
    int16_t answer;
    int32_t key;  // read back
    bool shift, option, control;
  };
  // Code 55 has no engine key, so the event is not handled and nothing is read back. The last row
  // sets 0x2000, 0x4000 and 0x8000, which must report shift, option and control just as 0x0200,
  // 0x0800 and 0x1000 do.
  const Case cases[] = {
      {0, 0, 1, 1, false, false, false},          {53, 0, 1, 80, false, false, false},
      {122, 0x0200 | 0x0800, 1, 81, true, true, false}, {55, 0, 0, 0, false, false, false},
      {18, 0x1000, 1, 27, false, false, true},    {49, 0x2000 | 0x4000 | 0x8000, 1, 37, true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Event(kNPKeyDown, c.code << 8, c.modifiers), c.answer) << c.code;
    // A key event only lands in the host's inbox; delivery moves it to the event queues and the
    // end of the frame makes it readable by Get_key.
    Deliver_host_events();
    End_frame_events();
    bool shift = false, option = false, control = false;
    EXPECT_EQ(Get_key(&shift, &option, &control), c.key) << c.code;
    EXPECT_EQ(shift, c.shift) << c.code;
    EXPECT_EQ(option, c.option) << c.code;
    EXPECT_EQ(control, c.control) << c.code;
    // Ends the frame in which the key was read, so that the next row starts without it. The row
    // for code 55 expects no key right after one that had key 81.
    End_frame_events();
  }
  EXPECT_EQ(Event(kNPAutoKey, 0 << 8), 1);
  EXPECT_EQ(Mac_modifier_flags(0x0400), 8);
  EXPECT_EQ(Mac_modifier_flags(0x0200 | 0x0800), 3);
  EXPECT_EQ(Mac_modifier_flags(0x0100), 0) << "the command key is not reported";
}

TEST_F(PluginBrowserTest, EventAnswersAndButtons) {
  Play();
  struct Case {
    uint16_t what;
    int16_t answer;
  };
  // Presses are left out because their answer depends on the button state, checked below. The
  // value 40 is an event number the plug-in does not handle.
  const Case cases[] = {{kNPNullEvent, 0},     {kNPKeyUp, 1},       {kNPUpdateEvent, 1},   {kNPActivateEvent, 0},
                        {kNPOSEvent, 0},       {kNPHighLevelEvent, 0}, {kNPGetFocusEvent, 1}, {kNPLoseFocusEvent, 1},
                        {kNPAdjustCursorEvent, 1}, {40, 0}};
  for (const Case& c : cases) EXPECT_EQ(Event(c.what), c.answer) << c.what;
  // The browser's state 2 is engine button 3, and states 3 and 4 both become button 2. Anything
  // else gives 0, no button, which is why the press with state 5 below is not handled.
  const uint32_t states[] = {1, 2, 3, 4, 5, 0xffff};
  const int32_t buttons[] = {1, 3, 2, 2, 0, 0};
  for (int i = 0; i < 6; i++) EXPECT_EQ(Engine_button(states[i]), buttons[i]) << states[i];
  EXPECT_EQ(Event(kNPMouseDown, 5), 0) << "a button state outside 1 to 4";
  EXPECT_EQ(NPP_HandleEvent(&instance_, nullptr), 0);
}

TEST_F(PluginBrowserTest, ASecondPressFirstReleasesTheEarlierButton) {
  Play();
  Event(kNPMouseUp, 0);  // before any press: nothing
  EXPECT_FALSE(s_bButton[0] || s_bButton[1] || s_bButton[2]);
  EXPECT_EQ(Event(kNPMouseDown, 1, 0, 3, 4), 1);
  EXPECT_TRUE(s_bButton[0]);
  // State 2 becomes engine button 3, index 2 of s_bButton. The earlier press set index 0, and that
  // must be cleared by this press alone, with no release event in between.
  EXPECT_EQ(Event(kNPMouseDown, 2, 0, 3, 4), 1);
  EXPECT_FALSE(s_bButton[0]) << "the release of button 1 came first";
  EXPECT_TRUE(s_bButton[2]) << "state 2 is engine button 3";
  // The release carries no button state; the plug-in has to remember which button is down and
  // release that one.
  EXPECT_EQ(Event(kNPMouseUp, 0, 0, 3, 4), 1);
  EXPECT_FALSE(s_bButton[2]);
}

// The browser sends its events to every instance of the page, the one refused while the player runs as well:
// only the playing instance's events reach the player. The refused one's null events send no page request and
// paint no splash, and its presses and keys reach no applet; none of them is handled.
TEST_F(PluginBrowserTest, EventsOfARefusedInstanceReachNothing) {
  Play();
  NPP_t refused = {};
  char type[] = "application/x-orvantium";
  // NPP_New answers 0 for the second instance too, so the refusal shows only in g_instance, which
  // keeps pointing at the first.
  ASSERT_EQ(NPP_New(type, &refused, 1, 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(g_instance, &instance_);
  ExeScript("first()", "javascript");
  // Clears whatever was painted while the window was set, so that any non-zero pixel later must
  // come from the events sent below.
  std::fill(std::begin(pixels_), std::end(pixels_), 0u);
  const uint16_t kinds[] = {kNPNullEvent, kNPUpdateEvent, kNPMouseUp, kNPMouseDown, kNPKeyDown};
  for (uint16_t what : kinds) {
    NPEvent event = {};
    event.what = what;
    event.message = what == kNPMouseDown ? 1 : 0;  // button 1; key code 0, engine key 1
    EXPECT_EQ(NPP_HandleEvent(&refused, &event), 0) << what;
  }
  EXPECT_TRUE(Record().get_urls.empty()) << "the page request waits for the player's own null event";
  EXPECT_EQ(std::count(std::begin(pixels_), std::end(pixels_), 0u), 256) << "no splash painted";
  EXPECT_FALSE(s_bButton[0]);
  EXPECT_FALSE(g_isMouseDown);
  // Without a delivery and a frame end a wrongly accepted key would still be waiting unseen, and
  // the check on Get_key would prove nothing.
  Deliver_host_events();
  End_frame_events();
  bool shift = false, option = false, control = false;
  EXPECT_EQ(Get_key(&shift, &option, &control), 0);
  // The same kind of event from the playing instance sends the request and paints, which shows
  // that both were held back above and not lost.
  Event(kNPNullEvent);
  EXPECT_EQ(Record().get_urls, std::vector<std::string>{"javascript:first()"});
  EXPECT_NE(std::count(std::begin(pixels_), std::end(pixels_), 0u), 256) << "the player's splash is painted";
  NPP_Destroy(&refused, nullptr);
}

TEST_F(PluginBrowserTest, ScriptRequestsGoOutThroughTheSetUrlAndThenTheRest) {
  Play();
  ExeScript("first()", "javascript");
  // The language is matched without regard to case but is sent as the page wrote it, so this one
  // goes out as "JavaScript:second()".
  ExeScript("second()", "JavaScript");
  ExeScript(kSetUrlCode, "http://x.example/a.html|_top");
  ExeScript("third()", "javascript");
  // One null event sends requests in order up to and including the first set-URL request, then
  // stops. Here that is three of the four, and "third()" stays queued.
  Event(kNPNullEvent);
  EXPECT_EQ(Record().get_urls, (std::vector<std::string>{"javascript:first()", "JavaScript:second()",
                                                         "http://x.example/a.html _top"}));
  // Two more events for one remaining request: the total of four shows that it is sent, and sent
  // only once.
  Event(kNPNullEvent);
  Event(kNPNullEvent);
  EXPECT_EQ(Record().get_urls.size(), 4u);
  EXPECT_EQ(Record().get_urls.back(), "javascript:third()");
}

TEST_F(PluginBrowserTest, RequestsThatSendNothing) {
  struct Case {
    const char* code;
    const char* language;
    const char* url;  // what is sent, empty: nothing
  };
  // A set-URL text is an address, a bar and a target. It is dropped when the target is missing or
  // is _blank, or when the address has a file or javascript scheme; a relative address such as
  // next.html passes. Other code goes out only when its language is JavaScript.
  const Case cases[] = {
      {kSetUrlCode, "http://x.example/|_blank", ""},
      {kSetUrlCode, "file:///etc/passwd|_self", ""},
      {kSetUrlCode, "javascript:alert(1)|_self", ""},
      {kSetUrlCode, "http://x.example/", ""},
      {kSetUrlCode, "next.html|_parent", "next.html"},
      {kSetUrlCode, "HTTPS://x.example/a|b|_self", ""},
      {kSetUrlCode, "https://x.example/a|_self", "https://x.example/a"},
      {"go()", "vbscript", ""},
      {"go()", "javascript", "javascript:go()"},
  };
  for (const Case& c : cases) {
    page_request_type request;
    bool sent = Page_request_of({c.code, c.language}, &request);
    EXPECT_EQ(sent, c.url[0] != '\0') << c.language;
    if (sent) {
      EXPECT_EQ(request.url, c.url);
    }
  }
}

TEST_F(PluginBrowserTest, SendMessageQueuesOnlyStringsAndAnswersTrue) {
  Play();
  NPObject* object = static_cast<NPObject*>(instance_.pdata);
  ASSERT_NE(object, nullptr);
  NPIdentifier send = Identifier("SendMessage");
  EXPECT_TRUE(object->_class->hasMethod(object, send));
  EXPECT_FALSE(object->_class->hasMethod(object, Identifier("Other")));
  NPVariant result = {};
  // An unknown method answers false. SendMessage answers true even with no argument or with a
  // number, though neither puts anything in the queue.
  EXPECT_FALSE(object->_class->invoke(object, Identifier("Other"), nullptr, 0, &result));
  EXPECT_TRUE(object->_class->invoke(object, send, nullptr, 0, &result));
  NPVariant number = {};
  number.type = NPVariantType_Int32;
  number.value.intValue = 7;
  EXPECT_TRUE(object->_class->invoke(object, send, &number, 1, &result));
  EXPECT_EQ(g_MessageQueue->Size(), 0u);
  NPVariant text = {};
  text.type = NPVariantType_String;
  text.value.stringValue = {"pingXXX", 4};  // the length counts, not a terminator
  EXPECT_TRUE(object->_class->invoke(object, send, &text, 1, &result));
  ASSERT_EQ(g_MessageQueue->Size(), 1u);
  EXPECT_EQ(g_MessageQueue->Front(), "ping");
  EXPECT_EQ(result.type, NPVariantType_Void) << "the result is not touched";
  EXPECT_FALSE(object->_class->invokeDefault(object, nullptr, 0, &result));
  EXPECT_FALSE(object->_class->hasProperty(object, send));
}

// Page messages that the applet does not read wait within the memory budget, in the applet's queue and while
// the engine holds its lock; past it they are refused: the page's call answers false, with a word on standard
// error, and every message answered true reaches the applet.
TEST_F(PluginBrowserTest, UnreadPageMessagesStayWithinTheBudget) {
  constexpr uint64_t kBudget = 1 << 20;
  ovtest::ScopedHome home;
  // The setting has to be written before Memory_budget is asked, since the queue's limit is fixed
  // when it is made. The test then expects a limit of 1 << 20, or 1048576 bytes.
  home.Write_setting(kMemoryFloorSetting, "1");
  delete g_MessageQueue;
  g_MessageQueue = new OVMessageQueue(Memory_budget(0));  // as the engine makes it
  Play();
  NPObject* object = static_cast<NPObject*>(instance_.pdata);
  ASSERT_NE(object, nullptr);
  const std::string page_text(64 << 10, 'p');
  NPVariant text = {};
  text.type = NPVariantType_String;
  text.value.stringValue = {page_text.data(), uint32_t(page_text.size())};
  NPVariant result = {};
  // How many whole messages the budget holds. At 65536 bytes each there would be 16; whatever
  // Message_cost adds to the text brings that to 15 or fewer, so the count is computed and not
  // written down.
  const size_t fit = kBudget / Message_cost(page_text);
  auto send = [&] { return object->_class->invoke(object, Identifier("SendMessage"), &text, 1, &result); };
  // Sends count messages, the engine holding its lock while engine_holds; how many were answered true, and
  // what was said on standard error.
  auto send_many = [&](size_t count, bool engine_holds) {
    // Two promises keep the threads in step: held tells the page's side that g_Lock is taken,
    // release tells the engine to let it go. Sending before held is set could slip messages
    // straight into the queue and miss the case being tested.
    std::promise<void> held, release;
    std::thread engine;
    if (engine_holds) {
      engine = std::thread([&] {
        g_Lock.Lock();
        held.set_value();
        release.get_future().wait();
        g_Lock.Unlock();
      });
      held.get_future().wait();
    }
    testing::internal::CaptureStderr();
    size_t kept = 0;
    for (size_t i = 0; i < count; i++) kept += send();
    if (engine_holds) {
      // The engine must have released the lock and ended before the null event, because that event
      // moves the waiting messages into the applet's queue.
      release.set_value();
      engine.join();
    }
    Event(kNPNullEvent);
    return std::pair<size_t, std::string>(kept, testing::internal::GetCapturedStderr());
  };
  auto empty_queue = [] {
    while (g_MessageQueue->Size() > 0) g_MessageQueue->Pop();
  };
  struct Case {
    const char* what;
    size_t queued_before;  // messages the applet left unread before
    bool engine_holds;     // the engine holds its lock while the page sends
  } cases[] = {
      {"straight into the applet's queue", 0, false},
      {"waiting while the engine holds its lock", 0, true},
      {"waiting behind unread ones", fit / 2, true},
  };
  for (const Case& c : cases) {
    empty_queue();
    EXPECT_EQ(send_many(c.queued_before, false).first, c.queued_before) << c.what;
    // The batch is always five more than still fit. With fit at 15 and 7 already queued, 13 are
    // sent, 8 are kept and 5 are refused, so unread messages and waiting ones must count against
    // the same budget.
    auto [kept, said] = send_many(fit + 5 - c.queued_before, c.engine_holds);
    EXPECT_EQ(kept, fit - c.queued_before) << c.what << ": the page's call fails past the budget";
    EXPECT_EQ(g_MessageQueue->Size(), fit) << c.what << ": every message kept reaches the applet";
    EXPECT_LE(g_MessageQueue->Bytes(), kBudget) << c.what;
    EXPECT_EQ(plugintest::Count(said, "SendMessage: a page message of 65536 bytes is refused"), 5u) << c.what << said;
  }
  g_MessageQueue->Pop();
  EXPECT_EQ(send_many(1, false).first, 1u) << "a message the applet has read makes room";
}

TEST_F(PluginBrowserTest, TheObjectIsRetainedUnlessTheBrowserIsAnOldWebKit) {
  Play();
  struct Case {
    const char* agent;
    bool retained;
  };
  // Only a readable WebKit version below 420 turns the retain off: 419 and 85.7 do, 420.1 does
  // not. A version of 0, one that is no number, another engine or no user agent at all counts as a
  // current browser.
  const Case cases[] = {
      {"", true},
      {"Mozilla/5.0 (Macintosh) AppleWebKit/419 Safari/419.3", false},
      {"Mozilla/5.0 (Macintosh) AppleWebKit/420.1 Safari/420", true},
      {"Mozilla/5.0 (Macintosh) AppleWebKit/85.7 Safari/85.5", false},
      {"Mozilla/5.0 AppleWebKit/0", true},
      {"Mozilla/5.0 AppleWebKit/x", true},
      {"Mozilla/5.0 Gecko/20100101 Firefox/3.6", true},
  };
  NPObject* object = static_cast<NPObject*>(instance_.pdata);
  for (const Case& c : cases) {
    Record().user_agent = c.agent;
    EXPECT_EQ(shouldRetainReturnedNPObjects(&instance_), c.retained) << c.agent;
    uint32_t before = object->referenceCount;
    NPObject* handed = nullptr;
    EXPECT_EQ(NPP_GetValue(&instance_, NPPVpluginScriptableNPObject, &handed), 0);
    EXPECT_EQ(handed, object);
    EXPECT_EQ(object->referenceCount, before + (c.retained ? 1 : 0)) << c.agent;
    // Undoes the reference taken by NPP_GetValue, so each row starts from the same count.
    object->referenceCount = before;
  }
  NPObject* none = nullptr;
  EXPECT_EQ(NPP_GetValue(&instance_, NPPVariable(1), &none), 1);
}

TEST_F(PluginBrowserTest, ThePageLocationStartsTheAppletAndTheListedResourcesOnce) {
  // The list is 'name,address' items, each closed by a semicolon. Requests go out by name and not
  // by position, alpha before zeta; omega, last and with no semicolon after it, gets no request.
  Play({{"appletsrc", "apps/a.ovvm"}, {"resources", "'zeta,z.dat';'alpha,data/a.dat';'omega,o.dat'"}});
  Event(kNPNullEvent);
  ASSERT_EQ(Notified(), std::vector<std::string>{kPageLocationUrl});
  NPStream unknown = {};
  unknown.url = "http://127.0.0.1/other.html";
  uint16_t type = 0;
  // A stream is accepted only for an address the plug-in has requested.
  EXPECT_EQ(NPP_NewStream(&instance_, nullptr, &unknown, 0, &type), kNPErrInvalidUrl);
  Stream(kPageLocationUrl, "http://127.0.0.1:9/dir/page.html");
  EXPECT_EQ(m_RemoteAppletPath, "http://127.0.0.1:9/dir/apps/a.ovvm");
  EXPECT_EQ(m_BaseUrl, "http://127.0.0.1:9/dir/");
  // Two bases are in use. The applet's own requests resolve against the applet's folder, giving
  // dir/apps/res.xml, while listed resources resolve against the page's folder, giving
  // dir/data/a.dat.
  EXPECT_EQ(m_DownloadManager->ResolveUrl("res.xml"), "http://127.0.0.1:9/dir/apps/res.xml");
  Event(kNPNullEvent);
  EXPECT_EQ(Notified(), (std::vector<std::string>{kPageLocationUrl, "http://127.0.0.1:9/dir/apps/a.ovvm",
                                                  "http://127.0.0.1:9/dir/data/a.dat",
                                                  "http://127.0.0.1:9/dir/z.dat"}));
  Stream(kPageLocationUrl, "http://127.0.0.1:9/elsewhere/page.html");
  Event(kNPNullEvent);
  EXPECT_EQ(m_RemoteAppletPath, "http://127.0.0.1:9/dir/apps/a.ovvm") << "a second location changes nothing";
  EXPECT_EQ(Notified().size(), 4u);
  NPP_Destroy(&instance_, nullptr);
  EXPECT_TRUE(ovtest::Alerts().empty()) << "a stop during the download alerts nothing";
}

TEST_F(PluginBrowserTest, AMalformedResourceListAlertsAndKeepsTheItemsBefore) {
  // The second item has no comma. Reading stops there, so b.dat is still requested, c.dat never
  // is, and the page's visitor sees one alert.
  Play({{"appletsrc", "a.ovvm"}, {"resources", "'b,b.dat';'a a.dat';'c,c.dat';"}});
  Event(kNPNullEvent);
  Stream(kPageLocationUrl, "http://127.0.0.1:9/page.html");
  Event(kNPNullEvent);
  EXPECT_EQ(Notified(), (std::vector<std::string>{kPageLocationUrl, "http://127.0.0.1:9/a.ovvm",
                                                  "http://127.0.0.1:9/b.dat"}));
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_EQ(ovtest::Alerts()[0].title, "Orvantium 3D Player");
  EXPECT_EQ(ovtest::Alerts()[0].text,
            "There is a problem with the format of the resource string.\nThis error may result in missing "
            "resources.\nContact the webpage owner to report the problem.\n");
}

TEST_F(PluginBrowserTest, AFailedAppletStreamAlertsThatTheAppletCouldNotBeFound) {
  Play();
  Event(kNPNullEvent);
  Stream(kPageLocationUrl, "http://127.0.0.1:9/page.html");
  Event(kNPNullEvent);
  Stream("http://127.0.0.1:9/apps/a.ovvm", "", "", kNPReasonNetworkError);
  // The alert comes from the plug-in's thread, so that thread must have ended before the alerts
  // are read.
  ASSERT_TRUE(Join_plugin_thread(&g_thread, 5000));
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  EXPECT_EQ(ovtest::Alerts()[0].title, "Error");
  EXPECT_EQ(ovtest::Alerts()[0].text, "The applet could not be found");
}

TEST_F(PluginBrowserTest, StreamsPastTheCapAndFileResourcesOfTheEngineAreRefused) {
  Play();
  // With a file base the relative name becomes a file address as well, so both calls are refused
  // at once. An accepted request would wait for a null event, which only this same thread could
  // send.
  m_DownloadManager->SetBaseUrl("file:///tmp/");
  std::string path;
  EXPECT_FALSE(DownloadRpc("x.dat", &path));
  EXPECT_FALSE(DownloadRpc("file:///etc/passwd", &path));
  EXPECT_EQ(Notified(), std::vector<std::string>{}) << "no request was made";
  Event(kNPNullEvent);
  NPStream stream = {};
  stream.url = kPageLocationUrl;
  uint16_t type = 0;
  ASSERT_EQ(NPP_NewStream(&instance_, nullptr, &stream, 0, &type), 0);
  EXPECT_EQ(type, kNPNormal);
  EXPECT_EQ(NPP_WriteReady(&instance_, &stream), 3072);
  char byte = 'x';
  // One byte at an offset equal to the cap ends one byte past it, which is enough to refuse the
  // write; the cap can thus be tested without sending that much data.
  EXPECT_EQ(NPP_Write(&instance_, &stream, int32_t(kDefaultMaxDownloadBytes), 1, &byte), -1);
  EXPECT_EQ(NPP_Write(&instance_, &stream, 0, 1, &byte), -1) << "the request stays abandoned";
  NPP_DestroyStream(&instance_, &stream, 0);
  // The stream is closed with reason 0, a normal end, yet the request must stay failed: status 3
  // is not overwritten by the close.
  EXPECT_EQ(m_DownloadManager->FindRequest(kPageLocationUrl)->GetStatus(), 3);
}

// A script stream whose writes go back to offset 0 again and again never passes the download cap in offset
// plus length, yet every write is appended: the kept text is held to the cap as well.
TEST_F(PluginBrowserTest, AScriptStreamThatRewritesItsStartStaysWithinTheCap) {
  ovtest::TempDir home;
  ovtest::ScopedEnv env_home("HOME", home.path().c_str());
  std::filesystem::create_directories(home.path() + "/.orvantium");
  // Written before Play(), so that the small cap is already there when the plug-in starts.
  ovtest::Write_file(home.path() + "/.orvantium/OVRegistry.dat", "Network/MaxDownloadBytes=10000\n");
  Play();
  Event(kNPNullEvent);
  NPStream stream = {};
  stream.url = kPageLocationUrl;
  stream.end = kWriteReadyBytes;
  uint16_t type = 0;
  ASSERT_EQ(NPP_NewStream(&instance_, nullptr, &stream, 0, &type), 0);
  std::string block(kWriteReadyBytes, 'h');
  int32_t answer = 0;
  // Each write covers the same range, so offset plus length never grows. With blocks of 3072 bytes
  // three writes keep 9216, and the fourth would make 12288, past 10000, so it must be refused.
  // The limit of 100 rounds ends the test even if no write is refused.
  for (int i = 0; i < 100 && answer >= 0; i++) answer = NPP_Write(&instance_, &stream, 0, kWriteReadyBytes, block.data());
  EXPECT_EQ(answer, -1) << "the browser is told to end the stream";
  IHttpRequest* request = m_DownloadManager->FindRequest(kPageLocationUrl);
  ASSERT_NE(request, nullptr);
  EXPECT_LE(request->GetJavascriptResult().size(), 10000u);
  NPP_DestroyStream(&instance_, &stream, 0);
  EXPECT_EQ(request->GetStatus(), 3);
}

// Window records with extreme offsets and sizes: the plug-in's rectangle stays computable (no overflow in
// its corners, its size or the splash's centre), the splash paints only inside the port, and no resize of
// an impossible size is asked for.
TEST_F(PluginBrowserTest, ExtremeWindowRecordsNeitherOverflowNorPaintOutsideThePort) {
  struct Case {
    int32_t portx, porty;
    uint32_t width, height;
  };
  // Values at the edges of 32 bits: INT32_MIN cannot be negated in an int32_t, and a size of
  // UINT32_MAX or 0x80000000 does not fit in one. The last row goes back to plain zeros, an empty
  // window.
  const Case cases[] = {
      {INT32_MIN, INT32_MIN, 16, 16},
      {INT32_MAX, INT32_MAX, UINT32_MAX, UINT32_MAX},
      {0, 0, UINT32_MAX, UINT32_MAX},
      {-8, -8, 0x80000000u, 0x80000000u},
      {INT32_MIN, 0, UINT32_MAX, 0},
      {0, 0, 0, 0},
  };
  Play();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.portx) + "," + std::to_string(c.porty) + " " + std::to_string(c.width));
    port_.portx = c.portx;
    port_.porty = c.porty;
    window_.width = c.width;
    window_.height = c.height;
    // The clip is as wide as it can be, so it holds nothing back; only the port's own 16 x 16 size
    // can keep the splash inside pixels_.
    window_.clipRect = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(NPP_SetWindow(&instance_, &window_), 0);
    EXPECT_EQ(Event(kNPUpdateEvent), 1);
    Event(kNPNullEvent);
    EXPECT_EQ(Event(kNPMouseDown, 1, 0, INT16_MIN, INT16_MAX), 1);
    Event(kNPMouseUp, 1, 0, INT16_MAX, INT16_MIN);
    // Taken only after the calls into the plug-in and dropped at the end of each round, so that
    // this thread does not hold the lock while it calls an entry point.
    std::lock_guard<std::mutex> hold(m_PluginLock);
    EXPECT_LE(g_Rect.left, g_Rect.right);
    EXPECT_LE(g_Rect.top, g_Rect.bottom);
    // The subtraction is done in 64 bits so that the test itself cannot overflow on the corners it
    // is checking.
    EXPECT_GE(int64_t(g_Rect.right) - g_Rect.left, 0);
    EXPECT_LE(int64_t(g_Rect.right) - g_Rect.left, int64_t(INT32_MAX));
    EXPECT_LE(int64_t(g_Rect.bottom) - g_Rect.top, int64_t(INT32_MAX));
  }
}

// The engine waits inside a frame (holding g_Lock) for a request that the browser thread has not yet handed
// to the browser, while the page resizes, sends a message, types and gives the focus: nothing on the browser
// thread waits, the request goes out, the frame ends when its stream arrives, and the pending work lands
// afterwards (the applet's window takes the new size).
TEST_F(PluginBrowserTest, AFrameWaitingOnADownloadNeverDeadlocksTheBrowserThread) {
  Play();
  // Made after Play(), because the display is shown on the window that NPP_SetWindow has just set,
  // and torn down at the end of the test, before TearDown destroys the instance.
  engine_window window;
  OVFakeDeviceHost devices;
  devices.Hold_key(56, true);  // shift
  Set_device_host(&devices);
  m_DownloadManager->SetBaseUrl("http://127.0.0.1:9/dir/");
  std::string file = folder_ / "res.dat";
  ovtest::Write_file(file, "resource bytes");
  std::promise<void> locked;
  std::string fetched;
  // Plays the engine's thread: it takes g_Lock for the whole frame and then blocks in DownloadRpc,
  // which needs the browser thread both to send the request and to bring in its stream.
  std::thread engine([&] {
    OVStackMutex frame(g_Lock, true);
    locked.set_value();
    std::string path;
    if (DownloadRpc("res.dat", &path)) fetched = ovtest::Read_file(path);
  });
  // From here on the lock is known to be held, so each page call below meets a busy engine and has
  // to leave its work pending.
  locked.get_future().wait();
  window_.width = 12;
  EXPECT_EQ(NPP_SetWindow(&instance_, &window_), 0);
  NPVariant text = {};
  text.type = NPVariantType_String;
  text.value.stringValue = {"ping", 4};
  NPObject* object = static_cast<NPObject*>(instance_.pdata);
  NPVariant result = {};
  EXPECT_TRUE(object->_class->invoke(object, Identifier("SendMessage"), &text, 1, &result));
  EXPECT_EQ(Event(kNPKeyDown, 0 << 8), 1);
  EXPECT_EQ(Event(kNPGetFocusEvent), 1);
  // The engine may not have posted its request yet, so null events are repeated until two requests
  // are out, the page location and res.dat. The time limit turns a deadlock of the request into a
  // failed check.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Notified().size() < 2 && std::chrono::steady_clock::now() < deadline) Event(kNPNullEvent);
  ASSERT_EQ(Notified().back(), "http://127.0.0.1:9/dir/res.dat");
  EXPECT_EQ(g_MessageQueue->Size(), 0u) << "the message waits while the frame holds g_Lock";
  EXPECT_EQ(Current_display_window()->size, (pixel_type{16, 16})) << "the resize waits too";
  // The stream names a file on disk, and it is this file's path that DownloadRpc hands back to the
  // engine.
  Stream("http://127.0.0.1:9/dir/res.dat", "resource bytes", file);
  // Only after the join is it certain that g_Lock is free and that fetched can be read from this
  // thread.
  engine.join();
  EXPECT_EQ(fetched, "resource bytes");
  Event(kNPNullEvent);
  ASSERT_EQ(g_MessageQueue->Size(), 1u);
  EXPECT_EQ(g_MessageQueue->Front(), "ping");
  EXPECT_EQ(Current_display_window()->size, (pixel_type{12, 16})) << "the resize lands at the next null event";
  EXPECT_EQ(get_current_window_width(), 12) << "and so does its video window";
  Deliver_host_events();
  End_frame_events();
  bool shift = false, option = false, control = false;
  EXPECT_EQ(Get_key(&shift, &option, &control), 1) << "the key reaches the queues at the next delivery";
  // The snapshot is taken when asked for, so a change of focus shows only after the next grab.
  // Host key 56, held since the start of the test, is read here as engine key 1000.
  Grab_physical_keyboard();
  EXPECT_TRUE(Is_physical_key_down(1000)) << "with the focus the keyboard snapshot is the host's";
  EXPECT_EQ(Event(kNPLoseFocusEvent), 1);
  Grab_physical_keyboard();
  EXPECT_FALSE(Is_physical_key_down(1000)) << "without it every key is up";
}

}  // namespace
