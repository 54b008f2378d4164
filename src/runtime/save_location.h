#pragma once
// Where the save data live. Beside the program wherever that folder can be written (the original
// layout, portable installs, the build folder); where it cannot, in the user's data folder
// ($XDG_DATA_HOME/kibbo/), read from the program's folder until a copy exists there.
// KIBBO_DATA_DIR names another folder for both.
#include <string>
#include <string_view>

namespace kibbo {

struct SaveLocation {
    std::string ReadPath;     // the file to read (it may not exist yet)
    std::string WriteFolder;  // where it is written, with a trailing '/'
    bool Private = false;     // WriteFolder is the user's own: made with mode 0700 when missing
    std::string WritePath(std::string_view fileName) const { return WriteFolder + std::string(fileName); }
};

// programDir ends with '/'.
SaveLocation ChooseSaveLocation(const std::string& programDir, std::string_view fileName);

// Makes a missing folder and the missing folders above it with mode 0700; 0 when the folder is
// there afterwards, else the system's error number. A folder that exists is left as it is.
int MakePrivateFolder(const std::string& folder);

// The folder part of a path with a trailing '/', absolute where the path is relative.
std::string FolderOfPath(const std::string& path);
// The file name part of a path.
std::string FileNameOfPath(const std::string& path);

// A message box text about a file: the message as it stands, then the file's name and its folder
// on lines of their own.
std::string MessageAboutFile(std::string_view message, const std::string& path);

}  // namespace kibbo
