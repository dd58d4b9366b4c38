#pragma once

// What makes a file the same file for its users besides its content: owner,
// group, permissions, POSIX ACLs and the other extended attributes.
class FileIdentity {
public:
    // Gives the file to the original's owner and group (the group alone when
    // the owner cannot be given, as for a group member who is not root), its
    // mode, its access ACL and its other extended attributes. False when any of
    // them could not be carried over.
    static bool Copy(int original, int copy);

private:
    static bool CopyOwner(int original, int copy);
    static bool CopyAcl(int original, int copy);
    static bool CopyExtendedAttributes(int original, int copy);
};
