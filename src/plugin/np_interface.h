// The browser plug-in interface as this player speaks it: the records and the two function tables that the
// plug-in library and its host share. Both sides are built from this header only; no outside browser is
// expected to load the library.
#pragma once

#include <cstdint>

using NPError = int16_t;   // 0 no error, else one of the codes below
using NPReason = int16_t;  // why a stream ended: 0 done, 1 network error, 2 stopped by the user
using NPBool = uint8_t;
using NPMIMEType = char*;

constexpr NPError kNPErrNoError = 0;
constexpr NPError kNPErrGenericError = 1;
constexpr NPError kNPErrInvalidUrl = 10;  // a stream for a URL the plug-in never asked for

constexpr NPReason kNPReasonDone = 0;
constexpr NPReason kNPReasonNetworkError = 1;
constexpr NPReason kNPReasonUserBreak = 2;

// The browser's record of one plug-in instance.
struct NPP_t {
  void* pdata;  // the plug-in's: its scriptable object
  void* ndata;  // the browser's
};
using NPP = NPP_t*;

// A rectangle in port coordinates.
struct NPRect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
};

// The browser window's drawing port: a 32-bit 0x00RRGGBB pixel buffer, with the plug-in's origin given as
// the port's offsets (the plug-in's top-left corner lies at (-portx, -porty)).
struct NPPort {
  uint32_t* pixels;  // height rows of width pixels, from the top
  int32_t width;
  int32_t height;
  int32_t portx;     // minus the plug-in's horizontal offset in the port
  int32_t porty;     // minus the plug-in's vertical offset in the port
};

// Where and how large the plug-in is.
struct NPWindow {
  NPPort* window;    // the port, null while the plug-in has none
  int32_t x;         // the plug-in's position in the page
  int32_t y;
  uint32_t width;    // the plug-in's size in pixels
  uint32_t height;
  NPRect clipRect;   // the visible part, in port coordinates
};

// One stream of data from the browser to the plug-in.
struct NPStream {
  void* pdata;            // the plug-in's: its download request
  void* ndata;            // the browser's
  const char* url;
  uint32_t end;           // the length, 0 when unknown
  uint32_t lastmodified;  // seconds since 1970, 0 when unknown
  void* notifyData;       // what the plug-in passed when it asked for the URL
};

// Stream types that NPP_NewStream chooses.
constexpr uint16_t kNPNormal = 1;  // the data arrives through NPP_Write
constexpr uint16_t kNPAsFile = 3;  // the data also arrives as a file through NPP_StreamAsFile

// A point in global coordinates.
struct NPPoint {
  int16_t v;
  int16_t h;
};

// One event that the browser hands to the plug-in.
struct NPEvent {
  uint16_t what;       // the kind: 0 null, 1 mouse down, 2 mouse up, 3 key down, 4 key up, 5 auto-key, 6 update, ...
  uintptr_t message;   // the kind's datum: the key code in bits 8 to 15, a window, or 99 for a posted null event
  uint32_t when;       // ticks since start-up
  NPPoint where;       // the mouse position in the port's coordinates
  uint16_t modifiers;  // shift 0x0200, caps lock 0x0400, option 0x0800, control 0x1000, and right-hand keys
};

// The kinds of events.
enum NPEventKind : uint16_t {
  kNPNullEvent = 0,        // idle time; message 99 when the plug-in asked for it
  kNPMouseDown = 1,        // message: the button state (1 primary, 2 secondary, 3 and 4 others)
  kNPMouseUp = 2,
  kNPKeyDown = 3,          // message: the Mac virtual key code in bits 8 to 15
  kNPKeyUp = 4,
  kNPAutoKey = 5,          // a held key repeats
  kNPUpdateEvent = 6,      // the plug-in's area needs drawing
  kNPActivateEvent = 8,
  kNPOSEvent = 15,
  kNPHighLevelEvent = 23,
  kNPGetFocusEvent = 31,
  kNPLoseFocusEvent = 32,
  kNPAdjustCursorEvent = 33,
};

// The message of a null event that the plug-in posted.
constexpr uintptr_t kNullEventMessage = 99;

// Values the browser asks the plug-in for (NPP_GetValue).
enum NPPVariable : int32_t {
  NPPVpluginScriptableNPObject = 15,  // the instance's scriptable object
};

// Values the browser hands to the plug-in (NPP_SetValue).
enum NPNVariable : int32_t {};

// Printing; never used by the player.
struct NPPrint;

// Data an instance saves across pages; never used by the player.
struct NPSavedData {
  int32_t len;
  void* buf;
};

// Scripting: names, values and objects.
using NPIdentifier = void*;
using NPUTF8 = char;

struct NPString {
  const NPUTF8* UTF8Characters;  // not necessarily NUL-terminated
  uint32_t UTF8Length;           // in bytes
};

struct NPObject;

// The type of a variant, which says which member of its value is set.
enum NPVariantType : int32_t {
  NPVariantType_Void = 0,    // nothing
  NPVariantType_Null = 1,    // nothing
  NPVariantType_Bool = 2,    // boolValue
  NPVariantType_Int32 = 3,   // intValue
  NPVariantType_Double = 4,  // doubleValue
  NPVariantType_String = 5,  // stringValue
  NPVariantType_Object = 6,  // objectValue
};

struct NPVariant {
  NPVariantType type;
  union {
    bool boolValue;
    int32_t intValue;
    double doubleValue;
    NPString stringValue;
    NPObject* objectValue;
  } value;
};

struct NPClass;

// The header of every scriptable object; a class's allocate makes the rest.
struct NPObject {
  NPClass* _class;
  uint32_t referenceCount;
};

// The operations of a scriptable class; a null entry is an operation the class lacks.
struct NPClass {
  uint32_t structVersion;
  NPObject* (*allocate)(NPP npp, NPClass* aClass);
  void (*deallocate)(NPObject* npobj);
  void (*invalidate)(NPObject* npobj);
  bool (*hasMethod)(NPObject* npobj, NPIdentifier name);
  bool (*invoke)(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                 NPVariant* result);
  bool (*invokeDefault)(NPObject* npobj, const NPVariant* args, uint32_t argCount, NPVariant* result);
  bool (*hasProperty)(NPObject* npobj, NPIdentifier name);
  bool (*getProperty)(NPObject* npobj, NPIdentifier name, NPVariant* result);
  bool (*setProperty)(NPObject* npobj, NPIdentifier name, const NPVariant* value);
  bool (*removeProperty)(NPObject* npobj, NPIdentifier name);
};

// The browser's functions, in table order. The entries from getstringidentifiers on are the scripting
// entries, present from version 14.
struct NPBrowserFuncs {
  uint16_t size;
  uint16_t version;
  NPError (*geturlnotify)(NPP instance, const char* url, const char* target, void* notifyData);
  NPError (*geturl)(NPP instance, const char* url, const char* target);
  void (*invalidaterect)(NPP instance, NPRect* rect);
  const char* (*uagent)(NPP instance);
  // Runs the event through NPP_HandleEvent of the instance on the browser's main thread, soon; any thread
  // may call it. It stands for the posted null and update events of the browser's own event loop.
  void (*wake)(NPP instance, const NPEvent* event);
  void (*getstringidentifiers)(const NPUTF8** names, int32_t nameCount, NPIdentifier* identifiers);
  NPObject* (*createobject)(NPP npp, NPClass* aClass);
  NPObject* (*retainobject)(NPObject* npobj);
  void (*releaseobject)(NPObject* npobj);
};

// The browser's table version from which the scripting entries are there.
constexpr uint16_t kNPScriptingVersion = 14;

// The plug-in's functions, in table order, which NP_GetEntryPoints fills.
struct NPPluginFuncs {
  uint16_t size;
  uint16_t version;
  NPError (*newp)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                  NPSavedData* saved);
  NPError (*destroy)(NPP instance, NPSavedData** save);
  NPError (*setwindow)(NPP instance, NPWindow* window);
  NPError (*newstream)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
  NPError (*destroystream)(NPP instance, NPStream* stream, NPReason reason);
  void (*asfile)(NPP instance, NPStream* stream, const char* fname);
  int32_t (*writeready)(NPP instance, NPStream* stream);
  int32_t (*write)(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
  void (*print)(NPP instance, NPPrint* platformPrint);
  int16_t (*event)(NPP instance, void* event);
  void (*urlnotify)(NPP instance, const char* url, NPReason reason, void* notifyData);
  void* javaClass;  // unused
  NPError (*getvalue)(NPP instance, NPPVariable variable, void* value);
  NPError (*setvalue)(NPP instance, NPNVariable variable, void* value);
};

// The library's exported entry points and their names for dlsym.
using NP_InitializeFunc = NPError (*)(NPBrowserFuncs* browserFuncs);
using NP_GetEntryPointsFunc = NPError (*)(NPPluginFuncs* pluginFuncs);
using NP_ShutdownFunc = NPError (*)();
constexpr const char* kNP_Initialize = "NP_Initialize";
constexpr const char* kNP_GetEntryPoints = "NP_GetEntryPoints";
constexpr const char* kNP_Shutdown = "NP_Shutdown";

