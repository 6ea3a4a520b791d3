// The path texts of the folder pickers, apart from the platform.
#pragma once

#include <cstddef>

// The product directory in the folder chosen by the destination picker: folder, one
// backslash and the product's name (the root "D:\" gives "D:\Tavlo").
// The chosen folder is where the directory is made, never the directory itself. On false
// the join did not fit and out holds as much as fitted.
bool JoinProductDirectory(char* out, size_t size, const char* folder);

// The program group named by a folder chosen under the Programs folder: what follows the
// byte-exact common prefix of chosen and programs, less one backslash right after it. With
// programs null (its path could not be had) the whole of chosen. Points into chosen.
const char* GroupRelativeToPrograms(const char* chosen, const char* programs);
