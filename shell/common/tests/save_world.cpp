// Test helper standing in for a program the shell starts (node, xdg-open):
// copies its own /proc status, limits and environ into the folder it sits in,
// as version.*, serve.* or run.* by its arguments, then marks the copy done.
// Answers --version like Node.js; as "serve" it runs until its input ends.
// Compiled rather than a script: sh clears the signal mask at start-up and
// perl ignores SIGFPE, which would hide what the program was given.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string last = argc > 1 ? argv[argc - 1] : "";
  const std::string name = last == "--version" ? "version" : last == "serve" ? "serve" : "run";
  const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
  for (const char* file : {"status", "limits", "environ"}) {
    std::ifstream in(std::string("/proc/self/") + file, std::ios::binary);
    std::ofstream(folder / (name + "." + file), std::ios::binary) << in.rdbuf();
  }
  std::ofstream(folder / (name + ".done")).close();
  if (name == "version") std::cout << "v22.12.0\n";
  if (name == "serve")
    while (std::getchar() != EOF) {
    }
  return 0;
}
