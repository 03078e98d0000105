/*
 * Picks the text for a fault with one switch that keeps no state.
 */
#include "sources/sourcefault.h"

#include "common/messages.h"

QString sourceFaultText(SourceFault fault)
{
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // new cause that has no text yet.
    switch (fault) {
    case SourceFault::None:
        // Shares the empty return below with values outside the enumerators.
        break;
    case SourceFault::OpenFailed:
        return Messages::kOpenFailed;
    case SourceFault::FolderOpenFailed:
        return Messages::kFolderOpenFailed;
    case SourceFault::Damaged:
        return Messages::kArchiveDamaged;
    case SourceFault::Encrypted:
        return Messages::kMemberEncrypted;
    case SourceFault::SizeMismatch:
        return Messages::kMemberSizeMismatch;
    case SourceFault::TooLarge:
        return Messages::kMemberTooLarge;
    case SourceFault::BadName:
        return Messages::kMemberBadName;
    case SourceFault::TooDeep:
        return Messages::kArchiveTooDeep;
    case SourceFault::CompressedNotArchive:
        return Messages::kCompressedNotArchive;
        break;
    }
    return QString();
}
