// Temporary files the engine made for the applet (pages it cached; sounds it decoded), deleted when the host
// stops the engine. A list holds only names made here, by mkstemp.
#pragma once

#include <string>
#include <vector>

// The cached page files of the run.
extern std::vector<std::string> g_tmpSafariCacheList;

// Makes a new empty file under $TMPDIR (else /tmp) and lists it; its path, empty when none could be made.
std::string New_temporary_file(std::vector<std::string>* list);

// Deletes every listed file and empties the list.
void Delete_temporary_files(std::vector<std::string>* list);
