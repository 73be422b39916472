#include "core/runs/backup_run.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/platform/clock.h"
#include "core/platform/link_way.h"
#include "core/platform/user_folders.h"

namespace korvisto {
namespace {

// Each bit is judged with its own ID: a set-user-ID copy owned by 1000 of a source owned by 0
// would run as the wrong user, even when size and time match.
bool SetIdOfAnother(const FileStat& copy, const FileStat& source) {
  return ((copy.mode & S_ISUID) != 0 && copy.owner != source.owner) ||
         ((copy.mode & S_ISGID) != 0 && copy.group != source.group);
}

Owners OwnersOf(const RunTarget& target) {
  return target.KeepsOwners() ? Owners::kKept : Owners::kNotKept;
}

struct Decision {
  BackupAction action;
  std::optional<FileStat> source;
  std::optional<FileStat> copy;
};

// DecideBackup for entry `index` from what its scan saw, or, when the scan kept nothing, from the
// source and the copy as they are now; the target's granularity is probed only when a copy is
// there to be compared.
Decision Decide(const Engine& engine, int32_t index, const Dateirec& entry, RunTarget& target) {
  std::optional<ScanFacts> facts = engine.FileList.Facts(static_cast<size_t>(index));
  if (!facts) {
    facts.emplace();
    facts->copy = target.Look(entry.Destname);
    facts->source = LookAtSource(entry.FileName);
  }
  const bool compared = facts->copy && facts->copy->kind == EntryKind::kFile;
  return {DecideBackup(facts->source, facts->copy,
                       compared ? target.Granularity() : TimeGranularity{}, OwnersOf(target)),
          facts->source, facts->copy};
}

// What the backup does with the link entry `index`: the source link's text and facts read anew,
// against the copy's place as the scan saw it (or as it is now, for an entry without facts).
struct LinkDecision {
  BackupAction action = BackupAction::kNone;
  std::string text;
  FileStat like;
};

// A link made where none was is kCopy; one put in place of another entry, or of a link of
// another text (or, where owners are kept, of another owner), kReplace. Fails as the texts
// cannot be read: a source that is no link any more has changed since the scan.
Result<LinkDecision> DecideLink(const Engine& engine, int32_t index, const Dateirec& entry,
                                RunTarget& target) {
  const std::optional<ScanFacts> facts = engine.FileList.Facts(static_cast<size_t>(index));
  const std::optional<FileStat> copy = facts ? facts->copy : target.Look(entry.Destname);
  Result<LinkFound> link = target.ReadSourceLink(entry);
  if (IsSystemError(link.status(), EINVAL))
    return Failure::Own(Failure::Kind::kChangedWhileScanned);
  if (!link) return link.failure();
  LinkDecision decision{BackupAction::kNone, std::move(link->text), link->itself};
  if (!copy) {
    decision.action = BackupAction::kCopy;
    return decision;
  }
  const Result<std::optional<std::string>> copy_text =
      copy->kind == EntryKind::kLink ? target.LinkTextAt(entry.Destname)
                                     : Result<std::optional<std::string>>(std::nullopt);
  if (!copy_text) return copy_text.failure();
  const bool other_owner =
      OwnersOf(target) == Owners::kKept &&
      (copy->owner != decision.like.owner || copy->group != decision.like.group);
  if (*copy_text != decision.text || other_owner) decision.action = BackupAction::kReplace;
  return decision;
}

// The step for a link entry: as DecideLink says, the link is made at the copy's place. Where the
// target holds no links, what a link to a file leads to is copied instead, as a link that is not
// kept is followed (LookAtSource); any other link then fails.
bool BackupLink(Engine& engine, int32_t index, const Dateirec& entry, RunTarget& target) {
  const Result<LinkDecision> decision = DecideLink(engine, index, entry, target);
  if (!decision) {
    engine.ReportEntryFailure(RunKind::kBackup, entry, decision.failure());
    return false;
  }
  if (decision->action == BackupAction::kNone) return false;
  const RunEventKind done =
      decision->action == BackupAction::kCopy ? RunEventKind::kCopied : RunEventKind::kReplaced;
  if (target.HoldsLinks() &&
      target.MakeLink(entry, decision->text, decision->like, ExistingTarget::kReplace, done)) {
    return true;
  }
  if (target.HoldsLinks()) return true;  // the link failed, and said so
  const std::optional<FileStat> led_to = LookAtSource(entry.FileName);
  if (led_to && led_to->kind == EntryKind::kFile) {
    target.StartCopy(entry, ExistingTarget::kReplace, done, led_to);
  } else {
    engine.ReportEntryFailure(RunKind::kBackup, entry, Failure::System(EOPNOTSUPP));
  }
  return true;
}

}  // namespace

// For a source with mode 04755 and owner 0 and a copy owned by 1000, owners not kept, this gives
// 0755. DecideBackup compares with this result, not with source.mode; otherwise such a copy would
// come out as kAttributes on every run.
mode_t CopyMode(const FileStat& source, const FileStat& copy, Owners owners) {
  const bool same_owner = copy.owner == source.owner && copy.group == source.group;
  if (owners == Owners::kKept || same_owner) return source.mode;
  return source.mode & ~mode_t{S_ISUID | S_ISGID};
}

BackupAction DecideBackup(const std::optional<FileStat>& source,
                          const std::optional<FileStat>& copy, TimeGranularity granularity,
                          Owners owners) {
  if (!copy || copy->kind != EntryKind::kFile) return BackupAction::kCopy;
  // A copy keeps the owner of the file it was read from: one whose owner is not the source's
  // may hold another file's content, which must not be handed to the source's owner.
  if (!source || copy->size != source->size ||
      Earlier(copy->mtime, AsStored(source->mtime, granularity)) ||
      SetIdOfAnother(*copy, *source) ||
      (owners == Owners::kKept && (copy->owner != source->owner || copy->group != source->group))) {
    return BackupAction::kReplace;
  }
  if (copy->mode != CopyMode(*source, *copy, owners)) return BackupAction::kAttributes;
  return BackupAction::kNone;
}

bool BackupEntry(Engine& engine, int32_t index, RunTarget& target) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  if (entry.Link) return BackupLink(engine, index, entry, target);
  bool tried = false;
  const Decision decision = Decide(engine, index, entry, target);
  const BackupAction action = decision.action;
  // Only a file of several names is noted, and its copy made on this thread, so that its other
  // names can be given the same copy.
  const bool shared = decision.source && decision.source->links > 1;
  if (shared && (action == BackupAction::kNone || action == BackupAction::kAttributes)) {
    target.NoteFirstCopy(*decision.source, entry.Destname);
  }
  if (action == BackupAction::kAttributes) {
    tried = true;
    target.SetMode(entry, CopyMode(*decision.source, *decision.copy, OwnersOf(target)));
  } else if (action != BackupAction::kNone) {
    tried = true;
    const RunEventKind done =
        action == BackupAction::kCopy ? RunEventKind::kCopied : RunEventKind::kReplaced;
    // A fresh copy needs no content check; without the check, neither does a replaced one.
    if (shared) {
      target.CopyOneOfNames(entry, *decision.source, ExistingTarget::kReplace, done,
                            decision.source);
      return tried;
    }
    if (action == BackupAction::kCopy || !engine.HashCheck) {
      target.StartCopy(entry, ExistingTarget::kReplace, done, decision.source);
      return tried;
    }
    if (!target.Copy(entry, ExistingTarget::kReplace, done, decision.source)) return tried;
  }
  if (!engine.HashCheck) return tried;
  const Result<bool> same = engine.SameContent(entry);
  if (!same) {
    engine.ReportEntryFailure(RunKind::kBackup, entry, same.failure());
  } else if (!*same) {
    tried = true;
    target.Copy(entry, ExistingTarget::kReplace, RunEventKind::kReplaced, decision.source);
  }
  return tried;
}

Result<bool> NeedsBackup(const Engine& engine, int32_t index, RunTarget& target) {
  const Dateirec& entry = engine.FileList[static_cast<size_t>(index)];
  if (entry.Link) {
    const Result<LinkDecision> decision = DecideLink(engine, index, entry, target);
    if (!decision) return decision.failure();
    return decision->action != BackupAction::kNone;
  }
  const BackupAction action = Decide(engine, index, entry, target).action;
  if (action == BackupAction::kCopy || action == BackupAction::kReplace) return true;
  if (!engine.HashCheck) return false;
  const Result<bool> same = engine.SameContent(entry);
  if (!same) return same.failure();
  return !*same;
}

bool RunBackup(Engine& engine, int32_t pause_ms) {
  RunTarget target(engine, RunKind::kBackup, engine.TargetBase,
                   VersionKeepingOf(engine.settings(), Now(), HomeFolder()));
  // Tells of a target that keeps no times before the first copy, not only once one is compared.
  if (engine.BackupTraits.probed) target.Granularity();
  target.NoteLinkLimits();
  const bool done = RunCatalogue(
      engine, RunKind::kBackup, pause_ms,
      [&](int32_t index) { return BackupEntry(engine, index, target); },
      [&] { return target.Conclude(); });
  // A target that turned read-only or full stopped the run as a Close would; the request is
  // withdrawn afterwards, since no one made it.
  if (target.StoppedRun()) engine.AbortRun = false;
  return done;
}

void CopyProgress(Engine& engine, RunKind run) {
  Host& host = engine.host();
  host.SetCaption(AtFileCaption(engine, run));
  if (engine.ShownIndex() != engine.FileCount) return;
  host.StopTimer();
  host.SetCaption(FinishCaption(engine, run));
}

}  // namespace korvisto
