// The engine's own argument groups right after the applet path: "-rm" file mappings, then "-rp" resource
// search paths.
#pragma once

// When the list starts with "-rm" and a count n, maps each of the n items "name,path" (split at the first
// ',') with FileMapper::AddMapping; items without ',' are skipped. Advances count and args past the group
// and returns the number of arguments consumed: 0 without the group, -1 (nothing consumed) when n is not
// between 0 and the number of arguments after the count.
int ParseResourceMappingArg(int& count, char**& args);

// The same shape with "-rp": each of the n items becomes a resource search path, in order.
int ParseResourcePathsArg(int& count, char**& args);

// Cuts path in place at its last '/' and returns the position of the cut; null (path unchanged) without '/'.
char* PathRemoveFileSpec(char* path);
