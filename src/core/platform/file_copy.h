// Copying one file: content, permission bits and times carried over, never half written.
#pragma once

#include <string>

namespace korvisto {

enum class ExistingTarget {
  kReplace,  // an existing target is replaced
  kKeep,     // an existing target is left alone and the copy fails
};

// Copies the regular file `source` (a link is followed) to `target`: the content goes into a
// temporary file in the target's folder (see IsCopyTempName), which gets the source's
// permission bits and access and modification times (nanoseconds) and is then renamed to
// `target`. So no file under the target's name is ever half written, and a link standing at
// the target's place is replaced, not written through. The kernel's cloning or in-kernel copy
// is used where the file systems offer it. The source's own attributes are not touched.
// Returns false when the copy could not be made (the temporary file is then removed); never
// throws.
bool CopyFile(const std::string& source, const std::string& target, ExistingTarget existing);

// Whether `name` (a file name without folder) is the temporary name that CopyFile gives a copy
// in progress: ".korvisto-" followed by six characters and ".tmp". A copy that was cut off
// (the program killed, the machine down) leaves such a file behind, never a torn target.
bool IsCopyTempName(const std::string& name);

}  // namespace korvisto
