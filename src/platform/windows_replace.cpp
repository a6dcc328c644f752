#include "windows_replace.h"

#include <aclapi.h>
#include <atomic>
#include <process.h>
#include <string>
#include <vector>

#include "windows_paths.h"

namespace {

// The new file being written, for the console's Ctrl-C handler; nullptr
// while there is none.  The file is opened to be deleted while open, so
// the handler marks it and it goes when the process ends.
std::atomic<const wchar_t*> pending_to_remove{nullptr};

BOOL WINAPI
remove_pending_on_break(DWORD)
{
    if (const wchar_t* name = pending_to_remove.load())
        ::DeleteFileW(name);
    return FALSE;  // the process ends as it would have
}

std::string
folder_of(const std::string& path)
{
    // The colon counts too: "C:a.txt" gives "C:", and a bare name gives an empty folder.
    size_t end = path.find_last_of("\\/:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// A security descriptor whose access list grants the process's user alone
// every right, for a new file that will hold another file's text; nullptr
// when the user cannot be told.  Made once.
SECURITY_ATTRIBUTES*
user_alone()
{
    struct UserAlone {
        std::vector<unsigned char> user;  // TOKEN_USER with its SID
        std::vector<unsigned char> list;  // the ACL
        SECURITY_DESCRIPTOR descriptor;
        SECURITY_ATTRIBUTES attributes;
        bool made = false;

        UserAlone()
        {
            HANDLE token = nullptr;
            if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) == 0)
                return;
            DWORD size = 0;
            ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
            user.resize(size);
            bool known = size != 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size) != 0;
            ::CloseHandle(token);
            if (!known)
                return;
            PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
            list.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid));
            ACL* acl = reinterpret_cast<ACL*>(list.data());
            made = ::InitializeAcl(acl, static_cast<DWORD>(list.size()), ACL_REVISION) != 0 &&
                   ::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) != 0 &&
                   ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) != 0 &&
                   ::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) != 0 &&
                   ::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) != 0;
            attributes = {sizeof attributes, &descriptor, FALSE};
        }
    };
    static UserAlone once;
    return once.made ? &once.attributes : nullptr;
}

}  // namespace

HANDLE
create_pending_handle(PendingOutput& pending)
{
    static const std::string process = ".untag-" + std::to_string(::_getpid()) + "-";
    static unsigned long counter = 0;
    // The new file's wide path, for the Ctrl-C handler.
    static std::wstring temporary;
    for (;;) {
        pending_to_remove.store(nullptr);
        pending.temporary = folder_of(pending.path) + process + std::to_string(++counter) + ".tmp";
        temporary = wide_path(pending.temporary);
        pending_to_remove.store(temporary.c_str());
        // Hidden until it is in place, so that no search takes it.
        HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      pending.replaces ? user_alone() : nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN,
                                      nullptr);
        DWORD error = ::GetLastError();
        if (handle != INVALID_HANDLE_VALUE)
            return handle;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            forget_pending(pending, false);
            ::SetLastError(error);
            return handle;
        }
    }
}

void
keep_pending_access(const PendingOutput& pending)
{
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(wide_path(pending.path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    bool kept = ::GetSecurityDescriptorControl(descriptor, &control, &revision) != 0;
    // A list that takes what the folder hands down goes on taking it.
    SECURITY_INFORMATION which = DACL_SECURITY_INFORMATION |
                                 ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
    std::wstring temporary = wide_path(pending.temporary);
    if (kept && ::SetNamedSecurityInfoW(temporary.data(), SE_FILE_OBJECT, which, nullptr, nullptr, list, nullptr) !=
                    ERROR_SUCCESS) {
        // the new file stays its user's alone
    }
    ::LocalFree(descriptor);
}

Placing
move_pending_in_place(PendingOutput& pending)
{
    // No exchange here: a last look at what stands at the name.
    std::wstring path = wide_path(pending.path);
    DWORD standing = ::GetFileAttributesW(path.c_str());
    if (standing != INVALID_FILE_ATTRIBUTES && (standing & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return Placing::kLinkOrSpecial;
    if (standing != INVALID_FILE_ATTRIBUTES && (standing & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Placing::kFolder;
    if (::MoveFileExW(wide_path(pending.temporary).c_str(), path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        return ::GetLastError() == ERROR_ACCESS_DENIED ? Placing::kRefused : Placing::kFailed;
    forget_pending(pending, false);
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
        ::SetFileAttributesW(path.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
    }
    return Placing::kPlaced;
}

void
forget_pending(PendingOutput& pending, bool remove)
{
    pending_to_remove.store(nullptr);
    if (remove)
        ::DeleteFileW(wide_path(pending.temporary).c_str());
    pending.temporary.clear();
}

void
take_windows_signals()
{
    ::SetConsoleCtrlHandler(remove_pending_on_break, TRUE);
}
