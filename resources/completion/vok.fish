# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for vok: its options, the directories after --to and --recover-dir, and after
# --recover the recoverable files as vok --list names them (a newline in a path as \n, which
# --recover takes back).
function __vok_takes_no_names
    __fish_seen_argument -l list -l empty -l status -l undo -l recover-dir
end

complete -c vok -n '__fish_seen_argument -l recover' -f -a '(command vok --list 2>/dev/null)' -d recoverable
complete -c vok -n __vok_takes_no_names -f

complete -c vok -l list -f -d "print the original path of each recoverable file"
complete -c vok -s 0 -l null -f -d "with --list: end each path with a NUL byte"
complete -c vok -l recover -f -d "put each PATH back where it came from"
complete -c vok -l to -x -a '(__fish_complete_directories)' -d "with --recover: give the files DIR as their place"
complete -c vok -l empty -f -d "delete every recoverable file for good"
complete -c vok -l older-than -x -d "with --empty: only the items dropped more than DAYS days ago"
complete -c vok -l larger-than -x -d "with --empty: only the items larger than SIZE (bytes, or with K, M, G)"
complete -c vok -l undo -f -d "put back each item the last drop moved into the recover directory"
complete -c vok -l status -f -d "show the recover directory, its items and their size"
complete -c vok -l recover-dir -x -a '(__fish_complete_directories)' -d "make DIR the recover directory"
complete -c vok -l yes -d "answer every question Yes"
complete -c vok -l no -d "answer every question No"
complete -c vok -s f -l force -d "a missing FILE is no error; answer Yes"
complete -c vok -s i -d "ask before each FILE"
complete -c vok -s v -l verbose -d "say what became of each FILE"
complete -c vok -s r -s R -l recursive -d "as rm: folders always go whole"
complete -c vok -s d -l dir -d "as rm: folders always go whole"
complete -c vok -s h -l help -f -d "show the help and exit"
complete -c vok -l version -f -d "show VOK's version and exit"
