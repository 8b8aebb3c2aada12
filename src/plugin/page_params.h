// What the plug-in reads from the page: the resource list, the engine's argument words and the URLs it
// derives from the page's address and the "appletsrc" attribute. Pure functions of their text.
#pragma once

#include <map>
#include <string>
#include <vector>

// The three lines of the alert for a malformed resource list, and its title.
constexpr const char* kResourceFormatText =
    "There is a problem with the format of the resource string.\n"
    "This error may result in missing resources.\n"
    "Contact the webpage owner to report the problem.\n";
constexpr const char* kResourceFormatTitle = "Orvantium 3D Player";

// The program word that starts the engine's argument vector.
constexpr const char* kPluginProgramWord = "Orvantium3D";

// The text without its leading blanks (' ' only); an empty text or one of blanks only comes back unchanged.
std::string TrimLeadingSpaces(const std::string& text);

// Every "%20" turned into a blank, then the first seven characters (the "file://" prefix) dropped.
std::string fixPercentToSpace(const std::string& url);

// Reads items "'name,path';" into list (the first occurrence of a name wins; text after the last ';' is
// ignored). False at the first item without two quotes or a comma between them: the items before it stay.
bool Parse_resource_list(const std::string& resources, std::map<std::string, std::string>* list);

// The page's folder: the page URL cut after its last '/', slashes made forward.
std::string Page_folder(const std::string& page_url);
// The absolute applet URL: the page folder followed by the "appletsrc" value, slashes made forward.
std::string Applet_url(const std::string& page_folder, const std::string& applet_src);
// The URL of a page-listed resource: the page folder followed by its path, slashes made forward.
std::string Resource_url(const std::string& page_folder, const std::string& path);
// The folder against which the applet's relative resource names resolve: that of the applet URL.
std::string Applet_folder(const std::string& applet_url);

// The engine's argument words: the program word, the local applet path, then the "commandline" attribute
// split as a command line.
std::vector<std::string> Engine_argument_words(const std::string& local_path, const std::string& command_args);

// Whether url starts with the scheme word (compared without case), e.g. "file:".
bool Url_has_scheme(const std::string& url, const char* scheme);
