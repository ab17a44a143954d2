#pragma once

// Follows a path one name at a time, the way the kernel follows it in one
// call, so that the caller can tell at every step which mount the next lookup
// asks, and ask it where that mount's answer may wait. Each step opens one
// name below the directory reached (O_PATH, the name itself, not what a link
// names) and reads a link's text from the opened link, so a step asks the
// file system of the directory reached and nothing else: entering a mount
// point asks nothing of the mount entered. Links are followed (also a last
// one) up to the kernel's own limit, then the walk ends with ELOOP; ".." goes
// up from where the walk stands, never by cutting the text. A path longer
// than PATH_MAX is walked all the same, as no step takes more than one name.
// One kind of link is followed differently by the kernel: the links of
// /proc/PID/fd/, cwd and root lead to the object itself, while the walk
// follows their text, which names the same place unless the file was
// deleted or is no file at all (a socket, a pipe): then the walk ends with
// ENOENT in that /proc folder.

#include <QByteArray>
#include <QList>
#include <deque>

#include "platform/unique_fd.h"

// `path` without empty and "." names and without a trailing "/": the same
// place for the kernel, with ".." kept, as cutting it off by the text would
// be wrong after a link. Relative stays relative.
QByteArray TidyPath(const QByteArray& path);

class PathWalk {
  public:
    // The kernel's limit of links followed in one lookup.
    static constexpr int kMaxLinks = 40;

    // `absolutePath` starts with "/".
    explicit PathWalk(const QByteArray& absolutePath);

    // Nothing is left to look up, or a step failed.
    bool Done() const { return error_ != 0 || names_.empty(); }
    // The errno of the failed step, or 0.
    int Error() const { return error_; }
    // Where the walk stands, free of links, "." and "..": the place the
    // lookups so far have reached, whose mount the next step asks.
    const QByteArray& Real() const { return real_; }

    // Looks up the next name; it may wait as long as the file system of
    // Real() does not answer.
    void Step();

  private:
    void PushNames(const QByteArray& path);

    std::deque<QByteArray> names_;
    QByteArray real_ = "/";
    UniqueFd dir_;  // Real(), opened once a step needs it
    int links_ = 0;
    int error_ = 0;
};
