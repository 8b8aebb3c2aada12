// The engine's argument vectors in the standalone player, built word by word: an applet's path is one
// argument whatever characters it holds, so no path can add engine options.
#pragma once

#include <string>
#include <vector>

// The program word that stands in the engine's argument vector in place of the program's own name.
constexpr const char* kProgramWord = "Orvantium3D";

// The words of a run and the null-terminated vector over them that OVXMain reads. It lives as long as
// its run, and does not move.
class EngineArguments {
 public:
  explicit EngineArguments(std::vector<std::string> words);
  EngineArguments(const EngineArguments&) = delete;
  EngineArguments& operator=(const EngineArguments&) = delete;

  int Count() const { return static_cast<int>(words_.size()); }
  char** Vector() { return vector_.data(); }

 private:
  std::vector<std::string> words_;  // the arguments' characters
  std::vector<char*> vector_;       // into words_, then a null
};

// The player's own command line after its name (argv[argc] is null), with the program word in front.
std::vector<std::string> Command_line_words(int argc, char** argv);

// An applet the user opens: the program word and the path, as two words.
std::vector<std::string> Applet_words(const std::string& path);

// The line the player prints for an applet it opens: the program word and the path in double quotes.
std::string Command_line_text(const std::string& path);
