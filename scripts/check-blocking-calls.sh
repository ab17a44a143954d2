#!/usr/bin/env bash
# The window never waits for a file system: ui/, toolkit/ and app/ run on the
# window's thread, so they call no function that may wait for one (a mount
# that does not answer holds such a call in the kernel for as long as it
# pleases). They ask through the file-system questions
# (core/file_system_questions.h) instead, whose question bodies live in the
# libraries below (core/, details/, search/).
#
# Flagged, outside comments:
#   - the C library's file calls: stat and its kin, open, opendir, readdir,
#     access, realpath, getdents64, readlink, chdir, statfs, fopen, …;
#   - C++ and Qt file access: std::filesystem, file streams, QFileInfo, QDir's
#     queries, QFile objects and QFile's static queries, QDirIterator,
#     QFileSystemModel, QFileSystemWatcher, QStorageInfo, QSaveFile,
#     QMimeDatabase;
#   - GIO's synchronous file calls (g_file_* other than those that only
#     build or read a GFile's name, and other than *_async and *_finish);
#   - the project's own functions that ask the file system about a path
#     (file_info::, DetailsCsv, ReplaceFile, GatherFileDetails, PathKindOf,
#     MakeEmptyFolder).
# A finding is allowed only by an entry of `allowed` below: its file, a piece
# of its line, and why it cannot wait for a file system that does not answer
# (or "to move": a known wait that is still to be moved onto the questions).
# An entry that matches nothing fails too, so the list only shrinks.
# Usage: check-blocking-calls.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# file|piece of the line|reason
allowed=(
    "toolkit/ini_lesen.cpp|::stat(kIniName|the settings file in the working directory, at start, before any window"
    "app/main.cpp|std::filesystem::current_path|the working directory's name (getcwd), before any window; asks no file system"
    "app/main.cpp|QDir::currentPath()|the working directory's name (getcwd), before any window; asks no file system"
    "ui/widgets/directory_edit.cpp|QDir::currentPath()|the working directory's name (getcwd); asks no file system"
    "ui/widgets/directory_edit.cpp|::chdir(workingFolder.constData())|back to the working directory the program runs in, which answered at start"
    "ui/widgets/file_dialog_run.cpp|findChild<QFileSystemModel*>()|Qt's own model of a file dialog, found to watch a signal; asks nothing"
    "ui/widgets/file_dialog_run.cpp|&QFileSystemModel::directoryLoaded|the signal that a listing arrived; asks nothing"
    "ui/widgets/file_dialog_run.cpp|MakeEmptyFolder(path)|the body of the question that makes the file dialogs' empty folder"
    "ui/widgets/answering_file_dialog.cpp|PathKindOf(bytes)|the body of a file dialog's question about a typed path"
    "ui/widgets/answering_file_dialog.cpp|findChild<QFileSystemModel*>()|Qt's own model of the save dialog: whether a row picked in its list is a folder, from what its listing brought (Qt asks the same at every pick)"
    "ui/desktop/desktop_apps.cpp|g_file_query_info(|MimeTypeOf: the body of Open with…'s question (result_context_menu.cpp)"
    "ui/desktop/desktop_trash.cpp|g_file_trash(|MoveToTrash: the body of Move to Trash's question (result_context_menu.cpp)"
    "ui/results_list/result_context_menu.cpp|file_info::Exists|the body of Open's question"
    "ui/results_list/result_list_save.cpp|::stat(folder.constData()|the body of the save's look at its target folder"
    "ui/results_list/result_list_save.cpp|ReplaceFile(fileName, details ? DetailsCsv(|the body of the save's question: the details read and the file written"
)

# Patterns (extended regular expressions) and what they catch.
patterns=(
    '(^|[^.>[:alnum:]_])(::)?(stat|lstat|fstat|fstatat|statx|open|openat|creat|opendir|fdopendir|readdir|scandir|access|faccessat|euidaccess|realpath|canonicalize_file_name|getdents64|readlink|readlinkat|chdir|statfs|statvfs|fopen|unlink|rename|mkdir|rmdir|truncate)[[:space:]]*\('
    'std::filesystem::|std::[io]?fstream|std::ifstream|std::ofstream'
    'QFileInfo|QDirIterator|QFileSystemModel|QFileSystemWatcher|QStorageInfo|QSaveFile|QMimeDatabase|QLockFile|QTemporaryFile|QTemporaryDir'
    'QFile[[:space:]]+[[:alnum:]_]+|QFile[[:space:]]*[({]|QFile::(exists|copy|remove|rename|link|moveToTrash|permissions|resize|symLinkTarget)'
    'QDir::(setCurrent|currentPath|current\(|root\(|drives)|\.(entryList|entryInfoList|exists|mkpath|rmpath|removeRecursively|canonicalPath)[[:space:]]*\('
    'g_file_[a-z_]+[[:space:]]*\('
    'file_info::|DetailsCsv[[:space:]]*\(|ReplaceFile[[:space:]]*\(|GatherFileDetails[[:space:]]*\(|PathKindOf[[:space:]]*\(|MakeEmptyFolder[[:space:]]*\('
)

# GIO calls that only build or read a GFile's name, and the asynchronous ones.
gio_pure='g_file_(new_for_path|new_for_uri|new_for_commandline_arg|get_path|get_uri|get_basename|get_parse_name|equal|hash|dup|icon_[a-z_]+|info_[a-z_]+|[a-z_]+_async|[a-z_]+_finish)[[:space:]]*\('

declare -A used
failures=0
while IFS= read -r path; do
    lineno=0
    while IFS= read -r line || [[ -n $line ]]; do
        lineno=$((lineno + 1))
        code=${line%%//*}
        [[ $code =~ ^[[:space:]]*# ]] && continue
        [[ $code =~ ^[[:space:]]*\* ]] && continue
        hit=""
        for pattern in "${patterns[@]}"; do
            if [[ $code =~ $pattern ]]; then
                hit=${BASH_REMATCH[0]}
                break
            fi
        done
        [[ -n $hit ]] || continue
        if [[ $hit =~ ^g_file_ || $hit =~ g_file_ ]]; then
            # Only the GIO calls are flagged that may ask the file system.
            rest=$code
            flagged=""
            while [[ $rest =~ g_file_[a-z_]+[[:space:]]*\( ]]; do
                call=${BASH_REMATCH[0]}
                [[ $call =~ ^$gio_pure ]] || flagged=$call
                rest=${rest#*"$call"}
            done
            [[ -n $flagged ]] || continue
        fi
        ok=""
        for i in "${!allowed[@]}"; do
            IFS='|' read -r file piece _ <<<"${allowed[$i]}"
            if [[ $path == "$file" && $code == *"$piece"* ]]; then
                ok=1
                used[$i]=1
            fi
        done
        [[ -n $ok ]] && continue
        echo "check-blocking-calls: $path:$lineno: may wait for a file system on the window's thread:" >&2
        echo "    ${line#"${line%%[![:space:]]*}"}" >&2
        failures=$((failures + 1))
    done <"$path"
done < <(find ui toolkit app -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

for i in "${!allowed[@]}"; do
    if [[ -z ${used[$i]+set} ]]; then
        echo "check-blocking-calls: the allowed entry matches nothing any more: ${allowed[$i]%%|*}: $(cut -d'|' -f2 <<<"${allowed[$i]}")" >&2
        failures=$((failures + 1))
    fi
done

if ((failures > 0)); then
    echo "check-blocking-calls: $failures finding(s); ask through core/file_system_questions.h" >&2
    exit 1
fi
echo "check-blocking-calls: ui/, toolkit/ and app/ ask no file system on the window's thread"
