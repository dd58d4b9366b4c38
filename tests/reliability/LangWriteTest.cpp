/*
 * Checks how ProfileWriter::WriteString saves the language selection into lang.ini, using real
 * file-system features: symbolic links, ownership, ACLs, extended attributes, hard links, folder
 * modes and leftover temporary files. Every write turns langsel from 0 (kBefore) into 2 (kAfter),
 * except where the test expects a refusal and unchanged text. Each parameterized case runs its
 * prepare step after the file is written and set to 0640. It then writes and compares stat data,
 * ACL text and one attribute taken before and after the write. Setups that need root to hand files
 * to another user report false, and the test is skipped.
 */
#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "lang/ProfileWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempWorkDir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::PrintTo;

const std::string kBefore = "[LanguageType]\n0=A\n1=end\n[LanguageSel]\nlangsel=0\n";
const std::string kAfter = "[LanguageType]\n0=A\n1=end\n[LanguageSel]\nlangsel=2\n";
constexpr uid_t kThirdUser = 1;  // owns the file a group member saves
// A named user entry plus a mask gives the file an ACL that mode bits alone cannot express. The
// before and after texts both come from AclText, so only their equality is checked.
constexpr char kAclText[] = "u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---";
constexpr char kAttribute[] = "user.velmora.origin";

// Returns whatever WriteString reports, so tests can expect true for a save and false for a
// refusal.
bool WriteSelection() {
    return ProfileWriter::WriteString(TempWorkDir::LangIniPath(), u"LanguageSel", u"langsel", u"2");
}

// Uses lstat, so a symbolic link is described itself and not its target. On failure the
// zero-filled struct comes back.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info;
}

// nobody's ids, when root may give files to nobody.
bool Nobody(uid_t& uid, gid_t& gid) {
    const std::optional<OtherUser> other = OtherUser::Find();
    // When no other user can be found, uid and gid are left as the caller set them and the caller
    // skips its test.
    if (!other) return false;
    uid = other->uid;
    gid = other->gid;
    return true;
}

std::string AclText(const std::string& path) {
    const acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    // A file without a readable ACL gives an empty text. Before and after then still compare
    // equal.
    if (acl == nullptr) return {};
    char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE);
    // acl_to_any_text may return null, which gives an empty string. Both the text and the ACL are
    // released with acl_free.
    const std::string result = text ? text : "";
    acl_free(text);
    acl_free(acl);
    return result;
}

// Runs the write in a child that has become nobody, member of the file's group.
bool WriteAsGroupMember(gid_t group) {
    uid_t uid = 0;
    gid_t gid = 0;
    if (!Nobody(uid, gid)) return false;
    // The child drops supplementary groups first, then the group, then the user, because after
    // setuid it could no longer change its groups.
    const pid_t child = fork();
    if (child == 0) {
        const bool dropped = setgroups(1, &group) == 0 && setgid(group) == 0 && setuid(uid) == 0;
        // _exit leaves the copied test framework state alone. The exit code is 0 only when every
        // drop and the write succeeded.
        _exit(dropped && WriteSelection() ? 0 : 1);
    }
    int status = 0;
    // False when fork failed (child is -1), the wait failed, or the child died by a signal or
    // exited nonzero.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using LangWrite = TempWorkDir;

// Root closing the window must not write through a link another user planted
// towards one of root's files.
TEST_F(LangWrite, LinkOfAnotherUserIsNotFollowed) {
    uid_t uid = 0;
    gid_t gid = 0;
    // Without another user no link can be owned by someone else, so the test has nothing to set
    // up.
    if (!Nobody(uid, gid)) GTEST_SKIP() << "needs root to make a link another user's";
    WriteFile("victim.ini", kBefore);
    fs::create_directory("config");
    // config/lang.ini becomes a symbolic link to victim.ini. lchown then gives the link itself,
    // not its target, to nobody.
    fs::create_symlink(fs::current_path() / "victim.ini", LangIniPath());
    ASSERT_EQ(lchown(LangIniPath().c_str(), uid, gid), 0);

    EXPECT_FALSE(WriteSelection());

    EXPECT_EQ(ReadFile("victim.ini"), kBefore);
}

TEST_F(LangWrite, SameValueChangesNothingOnDisk) {
    // The file already holds langsel=2, so the write has nothing to change.
    WriteLangIni(kAfter);
    const struct stat before = StatOf(LangIniPath());

    EXPECT_TRUE(WriteSelection());

    const struct stat after = StatOf(LangIniPath());
    // The inode, the nanosecond parts of the modification and change times, and the folder listing
    // must all stay as they were: no rewrite, no replacement and no temporary file left behind.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(FolderEntries("config"), std::vector<std::string>{"lang.ini"});
}

struct IdentityCase {
    const char* name;
    // Sets the file up; false when this user cannot.
    bool (*prepare)();
    // Writes; the default is this process.
    bool (*write)();
    // Rewritten in place (same inode) rather than replaced.
    bool inPlace;
    // Another user's file at the temporary name, which stays.
    bool foreignTemporary = false;
};

// lang.ini gets kThirdUser as owner, nobody's group and mode 0664. The work folder is opened for
// traversal (0755) and config for anyone (0777). So nobody, writing as a group member, can reach
// the file and write it only through the group bit.
bool GroupSharedFile() {
    uid_t uid = 0;
    gid_t gid = 0;
    return Nobody(uid, gid) && chmod(".", 0755) == 0 && chmod("config", 0777) == 0 &&
           chown(LangWrite::LangIniPath().c_str(), kThirdUser, gid) == 0 &&
           chmod(LangWrite::LangIniPath().c_str(), 0664) == 0;
}

// Sets the ACL and the user attribute with the 7-byte value station. Returns false if either call
// fails, which the test treats as a skip.
bool AclAndAttribute() {
    const acl_t acl = acl_from_text(kAclText);
    const bool set =
        acl != nullptr && acl_set_file(LangWrite::LangIniPath().c_str(), ACL_TYPE_ACCESS, acl) == 0;
    acl_free(acl);
    return set && setxattr(LangWrite::LangIniPath().c_str(), kAttribute, "station", 7, 0) == 0;
}

bool ForeignTemporaryFile() {
    uid_t uid = 0;
    gid_t gid = 0;
    // The temporary name the writer uses is lang.ini plus .tmp, the same name the test checks at
    // the end.
    const std::string temp = LangWrite::LangIniPath() + ".tmp";
    // The file is written before the ownership check, so without root it exists but the case is
    // skipped.
    LangWrite::WriteFile(temp, "theirs");
    return Nobody(uid, gid) && chown(temp.c_str(), uid, gid) == 0;
}

// inPlace is compared with whether the inode stayed the same. The group member, hard link,
// read-only folder and foreign temporary cases expect the same inode. The ACL and stale temporary
// cases expect a new file.
const IdentityCase kIdentityCases[] = {
    {.name = "groupMemberSaves",
     .prepare = GroupSharedFile,
     .write = [] { return WriteAsGroupMember(StatOf(LangWrite::LangIniPath()).st_gid); },
     .inPlace = true},
    {.name = "aclAndAttributes", .prepare = AclAndAttribute, .write = WriteSelection, .inPlace = false},
    {.name = "hardLinks",
     .prepare = [] { return link(LangWrite::LangIniPath().c_str(), "config/copy.ini") == 0; },
     .write = WriteSelection,
     .inPlace = true},
    {.name = "readOnlyFolder",
     .prepare = [] { return chmod("config", 0555) == 0; },
     .write = WriteSelection,
     .inPlace = true},
    {.name = "foreignTemporaryFile",
     .prepare = ForeignTemporaryFile,
     .write = WriteSelection,
     .inPlace = true,
     .foreignTemporary = true},
    {.name = "staleTemporaryFileOfOurs",
     .prepare =
         [] {
             // Leaves a file of this process's own at the temporary name, which the write is
             // expected to remove.
             LangWrite::WriteFile(LangWrite::LangIniPath() + ".tmp", "half");
             return true;
         },
     .write = WriteSelection,
     .inPlace = false},
};

// Runs KeepsTheFileItself once per kIdentityCases entry, named after its name field.
class LangWriteIdentity : public TempWorkDir, public ::testing::WithParamInterface<IdentityCase> {};

// The file keeps owner, group, mode, ACL and attributes, and only one temporary
// file may ever be left beside it: the next write removes a leftover of ours.
TEST_P(LangWriteIdentity, KeepsTheFileItself) {
    WriteLangIni(kBefore);
    ASSERT_EQ(chmod(LangIniPath().c_str(), 0640), 0);
    if (!GetParam().prepare()) GTEST_SKIP() << "needs root to give files to other users";
    // Both before and the ACL text are taken after prepare, so a mode or owner that prepare set is
    // the one that must survive.
    const struct stat before = StatOf(LangIniPath());
    const std::string acl = AclText(LangIniPath());
    // 16 bytes hold the 7-byte value and its zeros, so EXPECT_STREQ can compare it. Where no
    // attribute was set, getxattr returns -1 both times and both buffers stay zero.
    char attribute[16] = {};
    const ssize_t attributeSize = getxattr(LangIniPath().c_str(), kAttribute, attribute, sizeof attribute);

    ASSERT_TRUE(GetParam().write());

    const struct stat after = StatOf(LangIniPath());
    EXPECT_EQ(ReadFile(LangIniPath()), kAfter);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(AclText(LangIniPath()), acl);
    char attributeNow[16] = {};
    EXPECT_EQ(getxattr(LangIniPath().c_str(), kAttribute, attributeNow, sizeof attributeNow), attributeSize);
    EXPECT_STREQ(attributeNow, attribute);
    EXPECT_EQ(after.st_ino == before.st_ino, GetParam().inPlace);
    // Only the hardLinks case gives the file a second name, and that name must see the new text
    // too.
    if (after.st_nlink > 1) {
        EXPECT_EQ(ReadFile("config/copy.ini"), kAfter);
    }
    // The temporary name may exist afterwards only in the foreign case. A leftover of ours must be
    // gone.
    EXPECT_EQ(fs::exists(LangIniPath() + ".tmp"), GetParam().foreignTemporary);
}

INSTANTIATE_TEST_SUITE_P(Cases, LangWriteIdentity, ::testing::ValuesIn(kIdentityCases),
                         ::testing::PrintToStringParamName());

}  // namespace
