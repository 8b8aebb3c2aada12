// The services that the engine start-up binds before it reads the command line, with their exit handlers.
#pragma once

// Starts the component loader with the host's services; registers "component_load_shutdown". A loader
// that cannot start is error type 6.
void InitComponentLoad();

// Binds the image library's client table; registers "imagelib_client_shutdown".
void InitImagelibLoad();

// Makes g_MessageQueue; registers "message_queue_shutdown".
void InitMessageQueue();

// Makes one XML parser and frees it at once: the parser library is there and works.
void Check_xml_parser();

// Makes the resource finder; registers "deleting resource finder".
void InitResourceFinder();

// Loads the components an applet requires: there are none to load here.
void LoadRequiredComponents();

// The component loader's fatal-error entry: error type 6, which ends the run.
void ComponentDie(void* data);

// The exit handler "message_queue_shutdown": deletes g_MessageQueue, if any, and clears it.
void message_queue_shutdown(void* data);

// The exit handler "deleting resource finder": destroys the resource finder.
void free_resource_finder(void* data);
