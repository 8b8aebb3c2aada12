// The engine start-up: services, command line, applet, program run, and the end of the run.
#include "natives/ovx_main.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "render/video_settings.h"
#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/exit.h"
#include "foundation/file.h"
#include "host/download_manager.h"
#include "host/engine_services.h"
#include "host/event_queues.h"
#include "host/frame_tracking.h"
#include "host/host_stop.h"
#include "host/resource_args.h"
#include "host/resource_finder.h"
#include "host/standard_options.h"
#include "interpreter/interpret.h"
#include "modeller/trimmed_nurbs_client.h"
#include "program/assembler.h"
#include "program/bytecode_files.h"
#include "program/debug_file.h"
#include "raster/t3d_backend.h"
#include "render/render_state.h"

namespace {

// The third argument that makes the start-up bind the services and return.
constexpr const char* kPluginModeArgument = "PluginMode";

// Binds the services of the engine, each with its exit handler.
void Bind_services() {
  OVFile::SetNamedPathComponentsPlayer();
  InitComponentLoad();
  InitImagelibLoad();
  InitMessageQueue();
  InitTrimmedNURBSLoad();
  Check_xml_parser();
  InitResourceFinder();
  Init_event_queue_manager();
  Init_time_tracker_manager();
  Install_t3d_rasterizer();
}

[[noreturn]] void Exit_with_usage(const char* program) {
  OVPrintf("Usage: %s file <options>\n", program ? program : "");
  StandardArgumentDesc();
  OVExit(1);
}

// Takes the engine's own groups and the standard options out of the arguments after the applet path. In the
// plug-in the words after the applet come from the page: they never map files or add resource folders, and
// reach the applet as its arguments.
void Parse_arguments(const char* program, int& count, char**& args) {
  if (!g_IsPlugin && ParseResourceMappingArg(count, args) < 0) Exit_with_usage(program);
  if (!g_IsPlugin && ParseResourcePathsArg(count, args) < 0) Exit_with_usage(program);
  if (!ParseStandardArguments(count, args)) Exit_with_usage(program);
}

void Open_applet(const char* path) {
  Bytecode_Init_files(kBytecodeContainerFiles);
  if (Bytecode_Open_file(path)) return;
  if (path[0] == '\0') OVExit(-1);
  OVError(kErrApplication, 0, __FILE__, __LINE__, "error opening file: %s\n", path);
}

// Adds the applet's folder to the resource folders. A relative path is made absolute first, so that a bare
// file name gives the working folder rather than the file itself.
void Add_applet_folder(const char* path) {
  std::error_code error;
  std::string absolute = std::filesystem::absolute(path, error).string();
  if (error) absolute = path;
  std::vector<char> folder(absolute.begin(), absolute.end());
  folder.push_back('\0');
  PathRemoveFileSpec(folder.data());
  CResourceFinder::Instance()->AddSearchPath(folder.data());
}

// Reads the debug file beside the applet into the tree, when there is one.
void Read_debug_file(const char* path) {
  if (!Open_debug_file(path)) return;
  Assemble_debug();
  Bytecode_Close_file();
}

syntax_tree_type* Load_applet(const char* path) {
  Open_applet(path);
  if (IsRendererStandalone()) Add_applet_folder(path);
  Init_assembler();
  syntax_tree_type* tree = Assemble();
  Bytecode_Close_file();
  LoadRequiredComponents();
  Read_debug_file(path);
  return tree;
}

// After the program's statements: a shown window stays until the host stops the engine, which then ends
// this thread as a stop at a method call does; otherwise the run ends.
[[noreturn]] void End_run() {
  if (current_window_ptr && show_pictures) {
    Wait_for_host_stop();
    Is_window_valid();
  }
  OVExit(0);
}

}  // namespace

int OVXMain(int argc, char** argv) {
  OVMarkRunHandlers();  // what the run registers from here on is released at its stop
  Bind_services();
  if (argc > 2 && std::strcmp(argv[2], kPluginModeArgument) == 0) return 0;
  // An earlier run in this process (in the plug-in, an earlier page's applet) leaves no options and no frames.
  Init_standard_options();
  starting_frame_number = 0;
  g_frames_shown = 0;
  const char* program = argc > 0 ? argv[0] : nullptr;
  if (argc < 2) Exit_with_usage(program);
  int count = argc - 2;
  char** args = argv + 2;
  Parse_arguments(program, count, args);
  syntax_tree_ptr = Load_applet(argv[1]);
  Interpret(syntax_tree_ptr, count, args, kEngineStackLimit);
  End_run();
}

void Free_engine_state() {
  Free_interpreter();
  Free_assembler();
}
