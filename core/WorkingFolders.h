#pragma once

#include <filesystem>
#include <string>

namespace core {

// The working folders QLX, QLX/TEMP and QLX/OUT in the user's home folder ($HOME).
std::filesystem::path qlxFolder();
std::filesystem::path defaultWorkFolder();   // QLX/TEMP
std::filesystem::path defaultOutputFolder(); // QLX/OUT

// Texts with the final separator, as the settings keep them: ".../QLX/TEMP/", ".../QLX/OUT/".
std::string defaultWorkFolderText();
std::string defaultOutputFolderText();

// True when the attributes of the path can be read: an existing folder or file. Never throws.
bool folderExists(const std::string& path);

// Creates the missing working folders, each failure ignored: when QLX is missing, QLX then TEMP then OUT; then
// TEMP when missing, then OUT when missing. A file named QLX stops the creation of its subfolders.
void createWorkingFolders();

} // namespace core
