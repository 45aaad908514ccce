// createShortcut through IShellLinkA and IPersistFile.
#include "platform/win32/shell_link.h"

#include "dialog/win32/windows_headers.h"
// The shell and COM headers need the types of windows.h first.
#include <objbase.h>
#include <shlobj.h>

// Starts COM, fills a shell link object, and saves it through the object's file interface. Every
// successful step is undone in reverse order on the way out, whatever the later results are.
long createShortcut(const std::string& target, const std::string& arguments,
                    const std::string& linkPath, const std::string& workingFolder) {
    // An already started COM also counts as success (S_FALSE) and needs its own CoUninitialize.
    HRESULT result = CoInitialize(nullptr);
    if (FAILED(result)) return result;
    IShellLinkA* link = nullptr;
    result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link));
    if (SUCCEEDED(result)) {
        link->SetPath(target.c_str());
        link->SetArguments(arguments.c_str());
        link->SetWorkingDirectory(workingFolder.c_str());
        IPersistFile* file = nullptr;
        result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (SUCCEEDED(result)) {
            WCHAR wide[MAX_PATH] = {};
            // The length -1 converts the terminating null too, so it must fit in the 260
            // characters; otherwise nothing is saved.
            if (MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH) == 0)
                result = E_INVALIDARG;
            else
                result = file->Save(wide, TRUE);
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return result;
}
