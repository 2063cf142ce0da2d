/*
 * Answers the path questions of paths.h on Windows from module file names, the APPDATA,
 * LOCALAPPDATA and PROGRAMDATA variables, and a file made on trial.
 */
#include "platform/paths.h"

#include "platform/widepath_win32.h"

#include <cstdlib>
#include <windows.h>

std::filesystem::path RunningExecutable() {
    // 32768 wide characters is the longest path Windows takes; a result that fills the whole
    // buffer was cut short and gives an empty path.
    wchar_t name[32768];
    const DWORD length = GetModuleFileNameW(nullptr, name, 32768);
    return length == 0 || length >= 32768 ? std::filesystem::path()
                                          : std::filesystem::path(std::wstring(name, length));
}

namespace {

// The program's folder under the folder a variable names.
std::filesystem::path Under(const wchar_t* variable) {
    const wchar_t* value = _wgetenv(variable);
    return value != nullptr && *value != L'\0' ? std::filesystem::path(value) / "quarvelin"
                                               : std::filesystem::path();
}

} // namespace

std::filesystem::path UserConfigDirectory() {
    return Under(L"APPDATA");
}

std::filesystem::path MachineConfigDirectory() {
    if (const wchar_t* other = _wgetenv(L"QUARVELIN_MACHINE_CONFIG"); other != nullptr && *other)
        return std::filesystem::path(other);
    return Under(L"PROGRAMDATA");
}

std::filesystem::path UserDataDirectory() {
    const std::filesystem::path local = Under(L"LOCALAPPDATA");
    // The local profile folder is preferred, and the roaming one is used only when LOCALAPPDATA is
    // unset.
    return local.empty() ? Under(L"APPDATA") : local;
}

bool CanWriteFolder(const std::filesystem::path& folder) {
    // Windows tells the right to make files only by trying: a file that
    // goes again when closed.
    wchar_t name[MAX_PATH];
    // A unique value of 0 makes GetTempFileNameW create the file itself, trying names until one is
    // free; failing means no file could be made.
    if (GetTempFileNameW(folder.c_str(), L"zel", 0, name) == 0)
        return false;
    DeleteFileW(name);
    return true;
}

std::filesystem::path FolderOfCode(const void* code) {
    HMODULE module = nullptr;
    // UNCHANGED_REFCOUNT finds the module holding the address without keeping it loaded, so no
    // handle needs freeing.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(code), &module))
        return {};
    wchar_t name[32768];
    const DWORD length = GetModuleFileNameW(module, name, 32768);
    return length == 0 ? std::filesystem::path()
                       : std::filesystem::path(std::wstring(name, length)).parent_path();
}

const void* FindExport(const char* name) {
    // Only the program's own module is searched, not the libraries it loaded.
    return reinterpret_cast<const void*>(GetProcAddress(GetModuleHandleW(nullptr), name));
}
