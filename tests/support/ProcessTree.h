#pragma once
// This process and the processes it started (children, theirs, and so on), read from
// /proc: what a web engine's helper processes are and how much memory they hold.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

struct ProcessInfo {
    pid_t pid = 0;
    std::string name;  // the command's name (comm)
    long residentKb = 0;
    // Its share of what it has resident: a page that n processes map counts 1/n in each,
    // so the figures of several processes add up to what they hold together.
    long proportionalKb = 0;
};

// Every live descendant of this process.
std::vector<ProcessInfo> descendants();
// Resident memory of this process, and the part of it that is its own (not pages of
// files, such as libraries, which other processes may share).
long ownResidentKb();
long ownAnonymousKb();
long ownProportionalKb();
// The entries of a process's environment ("NAME=value"); empty if it cannot be read.
std::vector<std::string> environmentOf(pid_t pid);

}  // namespace testsupport
