// The engine's end at a stop of the host.
#include "display/window_valid.h"

#include <pthread.h>

#include "display/ogl_transport.h"
#include "display/overlay_text.h"
#include "display/video_windows.h"
#include "foundation/exit.h"
#include "foundation/file_mapper.h"
#include "host/device_host.h"
#include "host/host_stop.h"
#include "host/resource_finder.h"
#include "host/resource_loader.h"
#include "host/sound_output.h"
#include "host/temporary_files.h"
#include "interpreter/interpret.h"
#include "interpreter/native_names.h"
#include "program/applet_tags.h"
#include "program/bytecode_files.h"
#include "render/render_traversal.h"
#include "render/view_builder.h"

void Release_applet_state() {
  OVRunHandlersCleanup();  // first: the video windows close while their context lives
  Destroy_ogl_context_at_stop();
  ResetInitVideo();
  OVOverlayTextCache::ResetFontCache();
  ResourceLoader::Destroyer(nullptr);
  MacDeleteSoundList();  // before the bytes its decoders read as the sounds play
  g_AppletInlineResources.Reset();
  g_AppletTagData.Reset();
  FileMapper::Destroy();
  CResourceFinder::Destroy();
  Delete_temporary_files(&g_tmpSoundList);
  Init_render_traversal();
  Release_preview();
  // The tree stays with the reader, which releases it when it reads the next applet: a stop during that load
  // must not reach it.
  if (syntax_tree_ptr) Free_syntax_tree_method_data(syntax_tree_ptr);
  syntax_tree_ptr = nullptr;
  Bytecode_Close_file();  // the input of a load that failed
  Delete_temporary_files(&g_tmpSafariCacheList);
  Free_native_names();
}

void Install_engine_stop_handler() { Set_engine_stop_handler(End_engine_thread); }

void End_engine_thread() {
  Release_applet_state();
  Device_host().ShowCursor();
  pthread_exit(nullptr);
}
