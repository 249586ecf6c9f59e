// SPDX-License-Identifier: GPL-3.0-or-later
#include <map>

#include "cli/commands.h"

namespace mevro::cli {

namespace {

// Returned unchanged for an empty command, without the options line that helpText appends to
// command texts. Its parts come in a fixed order: usage, output format and --json, the reading
// commands, the changing commands, how RECORD and SECTION are written, the options, progress on a
// terminal, and exit statuses 0 to 3. report is listed in both groups. With FILE it only reads.
// Without FILE it writes into the data folder, which matches runReport taking the lock only when
// no FILE is given. Adjacent literals join into one string, so each line carries its own newline.
const char* const kProgramHelp =
    "Usage: mevro-cli [--data-dir DIR] [--password-file FILE] [--wait SECONDS] COMMAND [ARGUMENTS]\n"
    "\n"
    "The Mevro catalogue from the command line. Output is UTF-8; tables are\n"
    "tab-separated, one row a line. With --json the listing commands (sections,\n"
    "subsections, list, find, duplicates, check, check-links) print one JSON array\n"
    "instead, one object a line; a record is {section, subsection, position,\n"
    "address, description, date (ISO 8601, null when not a date), picture (null\n"
    "for none)}.\n"
    "\n"
    "Reading (these work while Mevro is open on the folder):\n"
    "  sections                        Sections: number, caption, secret (yes/no)\n"
    "  subsections SECTION             the Subsection names of a Section\n"
    "  list SECTION [SUBSECTION]       records: address, description, date, picture\n"
    "  duplicates SECTION [SUBSECTION] the records dedupe would remove\n"
    "  find [WORD...] [--any] [--exclude WORD] [--regex] [--url WORD]\n"
    "       [--description WORD] [--date WORD] [--fields F]\n"
    "       [--section SECTION [--subsection NAME]]\n"
    "                                  records that hold the words\n"
    "  check                           report what is wrong in the data folder\n"
    "  check-links [SECTION [SUBSECTION]] [--only-bad] [--jobs N] [--timeout S]\n"
    "                                  whether the records' addresses still work\n"
    "  export-section SECTION FILE     a Section file (.obs)\n"
    "  export-subsection SECTION SUBSECTION FILE\n"
    "                                  a Subsection file (.obm)\n"
    "  export-bookmarks [SECTION] FILE a bookmark file every browser reads\n"
    "  report html|txt SECTION FILE    a report of a Section\n"
    "  open RECORD                     the record's address in the chosen browser\n"
    "\n"
    "Changing (refused while Mevro is open on the folder):\n"
    "  add SECTION SUBSECTION ADDRESS [DESCRIPTION]\n"
    "  new-section NAME\n"
    "  new-subsection SECTION NAME\n"
    "  rename-section SECTION NAME\n"
    "  delete-section SECTION\n"
    "  move-section SECTION left|right\n"
    "  dedupe SECTION SUBSECTION       remove the later records of a repeated address\n"
    "  delete RECORD [--delete-picture]\n"
    "  edit RECORD [--url ADDRESS] [--description TEXT]\n"
    "  move RECORD SECTION SUBSECTION  to another Subsection, of any Section\n"
    "  import-favorites DIR            a Section from the *.url files of a folder tree\n"
    "  links DIR EXT                   a Section of links to the *.EXT files of a tree\n"
    "  harvest FILE SECTION SUBSECTION [--separators START END [--keep-end]]\n"
    "                                  addresses found in a file, as records\n"
    "  import-browser firefox|chromium [PROFILE]\n"
    "                                  a Section from a browser profile's bookmarks\n"
    "  import-section FILE             a Section file as a new Section\n"
    "  import-subsection FILE SECTION SUBSECTION\n"
    "  merge LEFT RIGHT                RIGHT merged into LEFT, then removed\n"
    "  load-from DIR                   every Section and picture of another data folder\n"
    "  import-bookmarks FILE           a bookmark file as a new Section\n"
    "  report html|txt SECTION         Report.htm or Report.txt in the data folder\n"
    "\n"
    "A RECORD is SECTION SUBSECTION POSITION (the row as list numbers it from 1)\n"
    "or the record's exact address alone, when one record has it.\n"
    "A SECTION is its tab number or its exact caption. On a folder that is not a\n"
    "catalogue yet, a changing command first makes the catalogue of the window's\n"
    "first run: Section \"Links\" with \"Subsection - 1\".\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR        the data folder (else $MEVRO_DATA_DIR, else\n"
    "                        $XDG_DATA_HOME/mevro, else ~/.local/share/mevro)\n"
    "  --password-file FILE  the secret table's password (first line of FILE), needed\n"
    "                        for the records of a secret Section; without it the\n"
    "                        password is asked on the terminal\n"
    "  --wait SECONDS        how long a changing command waits while another\n"
    "                        mevro-cli command changes the folder (default 5);\n"
    "                        the open window is never waited for\n"
    "  --version             the program's version\n"
    "  --json                listings as JSON (see above)\n"
    "  --help                this text; COMMAND --help for one command;\n"
    "                        help commands lists the commands\n"
    "  --                    every later argument is text, even if it starts with -\n"
    "\n"
    "On a terminal, imports, harvest, links, load-from, merge and check-links show\n"
    "their progress on standard error (count, rate, what is being read); into a\n"
    "file or a pipe they show nothing.\n"
    "\n"
    "Exit status: 0 success, 1 an operation failed or was refused, 2 wrong usage,\n"
    "3 check-links found addresses that are not ok.\n";

// The manual page and the shell's completion are made from these texts, so each keeps
// their shape: the first line is "Usage: mevro-cli COMMAND ARGUMENTS" (continued on lines
// that start with blanks), options stand there as "--name VALUE" or "--name", and values
// are written in capitals. SECTION and SUBSECTION complete to the folder's captions and
// Subsection names, FILE and DIR to paths, a|b and a,b,c to their words.
// How the record commands name a record.
const char* const kRecordNote =
    "The record is SECTION SUBSECTION POSITION, POSITION counting the records of\n"
    "SUBSECTION from 1 as list shows them, or its exact address alone: every\n"
    "Section that can be read is searched, and an address that several records\n"
    "have is refused with their places.\n";

// Builds the per-command help table on the first call and returns it by const reference. A
// function-local static is initialised once, even when first reached from several threads, so
// every later call gets the same map. Keys are the exact command words a user types, such as
// check-links or import-bookmarks. Values are the full texts, each ending in a newline so helpText
// can append its options line directly. std::map keeps keys sorted, so iterating it gives
// alphabetical order, not the order written below.
const std::map<std::string, std::string>& commandHelp() {
  static const std::map<std::string, std::string> help = {
      {"sections",
       "Usage: mevro-cli sections [--json]\n"
       "Lists every Section: tab number, caption and whether it is secret (yes/no).\n"
       "Secret Sections are listed too; their records need the password.\n"
       "--json: objects {section, caption, secret (true/false)}.\n"},
      {"subsections",
       "Usage: mevro-cli subsections SECTION [--json]\n"
       "Lists the Subsection names of SECTION in file order, one a line.\n"
       "--json: objects {section, subsection}.\n"
       "A secret Section needs the secret table's password.\n"},
      {"list",
       "Usage: mevro-cli list SECTION [SUBSECTION] [--json]\n"
       "Lists records as the window shows them: address, description, date, picture.\n"
       "Without SUBSECTION every Subsection is listed in turn and each row starts\n"
       "with the Subsection name. Subsections that share a name are shown together.\n"
       "A record line that cannot be split ends the list (exit status 1).\n"
       "--json: a record object each (see mevro-cli --help), position counted from 1\n"
       "in its Subsection, as the record commands take it.\n"
       "A secret Section needs the secret table's password.\n"},
      {"find",
       "Usage: mevro-cli find [WORD...] [--any] [--exclude WORD] [--regex] [--fields url,date,descr,picture]\n"
       "                      [--url WORD] [--description WORD] [--date WORD]\n"
       "                      [--section SECTION [--subsection NAME]] [--json]\n"
       "Every record that holds each WORD (with --any: one of them) in one of its\n"
       "fields, ignoring case (Latin and Cyrillic letters). The fields are the address,\n"
       "description and picture; the date only when --fields names it, so that a number\n"
       "does not match every record through its date. --fields chooses among url,\n"
       "date, descr and picture. --url, --description and --date each name a word that\n"
       "must stand in that field; --exclude a word that leaves a record out when it\n"
       "stands in one of the fields. With --regex every WORD and option value is an\n"
       "ECMAScript regular expression, found anywhere in the field, case ignored as\n"
       "above. Without --section every Section is searched; secret Sections are\n"
       "searched only with --password-file, otherwise they are skipped with a note on\n"
       "standard error.\n"
       "Each match is one row: Section number, Subsection, row in the Subsection,\n"
       "address, description, date, picture. --json: a record object each.\n"},
      {"duplicates",
       "Usage: mevro-cli duplicates SECTION [SUBSECTION] [--json]\n"
       "Lists the records that dedupe would remove from SUBSECTION, or from every\n"
       "Subsection of SECTION: each record whose address (letter case counts) an\n"
       "upper record of its Subsection already has. Each is one row: Subsection,\n"
       "position, address, description, date, picture. Changes nothing.\n"
       "A secret Section needs the secret table's password.\n"},
      {"check",
       "Usage: mevro-cli check [--json]\n"
       "Reads the whole data folder without changing anything and reports: an index\n"
       "that cannot be read, whose count is below 1 or that lacks captions, Section\n"
       "files the index names but the folder lacks, Section files no Section owns,\n"
       "record lines that cannot be split, pictures that records name but image/\n"
       "lacks, pictures no record names, a Vklx.raz left behind, a change of several\n"
       "files cut short by a crash (the next other command or start of Mevro finishes\n"
       "it) and temporary files of interrupted writes.\n"
       "Copies that a sync tool made of a file two computers changed at once are\n"
       "reported too (see mevro-cli conflicts).\n"
       "Exit status 1 when a problem was found. Record texts are never shown.\n"
       "--json: objects {problem}, an empty array when nothing is wrong.\n"},
      {"conflicts",
       "Usage: mevro-cli conflicts [--json]\n"
       "       mevro-cli conflicts merge [--dry-run]\n"
       "Lists the conflict copies in the data folder and its image, language and brw\n"
       "folders: the other side of a file that two computers changed at the same time,\n"
       "which Syncthing (NAME.sync-conflict-DATE-TIME-DEVICE.EXT), Nextcloud\n"
       "(NAME (conflicted copy [USER ]DATE TIME).EXT, NAME_conflict-DATE-TIME.EXT) and\n"
       "Dropbox (NAME (USER's conflicted copy DATE).EXT) put beside the file. Each is\n"
       "one row: the copy, the file it is a copy of, the tool, when it was made.\n"
       "Changes nothing. --json: objects {copy, original, tool, made}.\n"
       "merge joins each copy of a Section file into the Section whose Subsection\n"
       "names it shares most (not by its number, which a delete or move changes): every\n"
       "record of both is kept, exact duplicates once, and addresses that stand in\n"
       "differing records are counted. The joined copies leave the folder in one change\n"
       "and are kept in $XDG_STATE_HOME/mevro/merged. Copies of the index, protection\n"
       "flags and settings are not joined line by line (keep one whole file), copies of\n"
       "pictures stay, and a secret Section's copies are left. --dry-run only reports.\n"},
      {"check-links",
       "Usage: mevro-cli check-links [SECTION [SUBSECTION]] [--only-bad] [--jobs N] [--timeout S] [--json]\n"
       "Checks whether the addresses of the records still work: those of every Section that\n"
       "can be read (secret Sections only with --password-file, otherwise they are skipped\n"
       "with a note on standard error), of SECTION, or of one of its Subsections. Web and\n"
       "FTP addresses are asked with HEAD (with GET, cut after the headers, when a server\n"
       "refuses HEAD), N at once (default 8) and never more than two to one host, each\n"
       "within S seconds (default 10), following up to ten redirects; file: addresses and\n"
       "local paths are checked by whether the file exists; mailto: and other schemes are\n"
       "not checked. Each record is one row: Section number, Subsection, address, result\n"
       "(ok, moved, dead, error, timeout, tls-error, not-checked, unreachable), status\n"
       "code, and the final address after redirects. dead is a page the server says is\n"
       "gone (404, 410) or a missing file; unreachable is a name that does not resolve, a\n"
       "refused or reset connection or no answer in time; moved is an address that\n"
       "redirects (also from http to https) to a page that answers. --only-bad leaves out\n"
       "the ok and not-checked rows. The results are kept in linkcheck.txt of the data\n"
       "folder, except those of secret Sections; while the window is open on the folder\n"
       "they are only printed. When no host at all can be reached (no network), the check\n"
       "stops, says so and keeps the earlier results. Ctrl-C stops the check and keeps\n"
       "what was found so far. --json: a record object each with its result, code\n"
       "and final address (null without redirects).\n"
       "Exit status 0 when every checked address is ok (or not checked), 3 when some are\n"
       "not (dead, moved, unreachable, ...), 1 when the command itself failed (no network\n"
       "included), 130 when stopped by Ctrl-C.\n"},
      {"add",
       "Usage: mevro-cli add SECTION SUBSECTION ADDRESS [DESCRIPTION]\n"
       "Adds a record as the first of SUBSECTION, stamped with the current date and\n"
       "time, and prints it (address, description, date, picture). An address with\n"
       "\"*\", one beginning with \"#\" (its line would read as a Subsection header)\n"
       "and text the data folder's code page cannot hold are refused.\n"
       "A secret Section needs the secret table's password.\n"},
      {"new-section",
       "Usage: mevro-cli new-section NAME\n"
       "Adds a Section after the last one, holding one Subsection \"Temp\"; a name\n"
       "longer than 30 characters is cut. Prints its number and caption.\n"},
      {"new-subsection",
       "Usage: mevro-cli new-subsection SECTION NAME\n"
       "Adds a Subsection at the end of SECTION. A name that a Subsection of the\n"
       "Section already has (exactly) is refused.\n"
       "A secret Section needs the secret table's password.\n"},
      {"rename-section",
       "Usage: mevro-cli rename-section SECTION NAME\n"
       "Gives SECTION a new caption (at most 30 characters).\n"
       "A secret Section needs the secret table's password.\n"},
      {"delete-section",
       "Usage: mevro-cli delete-section SECTION\n"
       "Deletes SECTION with all its records; later Sections move one number down.\n"
       "The last remaining Section cannot be deleted. There is no question asked.\n"
       "A secret Section needs the secret table's password.\n"},
      {"export-section",
       "Usage: mevro-cli export-section SECTION FILE\n"
       "Writes SECTION as a Section file: \"#\" and its caption, then every line of\n"
       "the Section. FILE is written as named (the window adds .obs).\n"
       "A secret Section needs the secret table's password.\n"},
      {"import-section",
       "Usage: mevro-cli import-section FILE\n"
       "Adds the Section of a Section file (.obs) after the last one: the caption is\n"
       "its first line without the \"#\", blank lines are left out. A file whose\n"
       "first line does not start with \"#\" is refused. Prints number and caption.\n"},
      {"export-subsection",
       "Usage: mevro-cli export-subsection SECTION SUBSECTION FILE\n"
       "Writes the records of SUBSECTION as a Subsection file (.obm): one\n"
       "\"address*description\" line each; dates and pictures are not written.\n"
       "A secret Section needs the secret table's password.\n"},
      {"import-subsection",
       "Usage: mevro-cli import-subsection FILE SECTION SUBSECTION\n"
       "Puts the records of a Subsection file at the top of SUBSECTION in file order,\n"
       "dated now, without pictures. A line without \"*\" ends the import with a read\n"
       "error; the records before it stay. A secret Section needs the password.\n"},
      {"merge",
       "Usage: mevro-cli merge LEFT RIGHT\n"
       "Merges Section RIGHT into Section LEFT and removes RIGHT; later Sections move\n"
       "one number down. Subsections are matched by name ignoring case; a record whose\n"
       "address LEFT already holds (ignoring case) is dropped. RIGHT is removed only\n"
       "after LEFT is written. A secret Section is never merged into an open one, and\n"
       "secret Sections need the secret table's password.\n"},
      {"load-from",
       "Usage: mevro-cli load-from DIR\n"
       "Adds every Section of another Mevro data folder DIR after the last one and\n"
       "copies its pictures. DIR needs label.son and a non-empty image folder. Only\n"
       "regular picture files are copied (symbolic links are not followed); a picture\n"
       "whose name ours already uses with other content is copied under a new name.\n"
       "Sections secret there arrive secret. Prints what was copied.\n"},
      {"report",
       "Usage: mevro-cli report html|txt SECTION [FILE]\n"
       "Writes the report of SECTION: an HTML page (Windows-1251) or a text list.\n"
       "Without FILE it is Report.htm or Report.txt of the data folder, which is\n"
       "then refused while Mevro is open on the folder. Prints the file's path.\n"
       "A secret Section needs the secret table's password.\n"},
      {"export-bookmarks",
       "Usage: mevro-cli export-bookmarks [SECTION] FILE\n"
       "Writes SECTION, or every Section, as a Netscape bookmark file (UTF-8), which\n"
       "browsers and bookmark managers import: a Section is a folder, each Subsection\n"
       "a folder inside it, each record a link dated with the record's date.\n"
       "Secret Sections need the secret table's password.\n"},
      {"import-bookmarks",
       "Usage: mevro-cli import-bookmarks FILE\n"
       "Adds a bookmark file (bookmarks.html) as a new Section: folders become\n"
       "Subsections (\"A / B\" for nested ones), links outside folders go under a\n"
       "header at the top, ADD_DATE becomes the record's date. A link's description\n"
       "is its title, its comment (<DD>) after \" \u2014 \" and its TAGS in brackets:\n"
       "\"title \u2014 comment [tag1, tag2]\". Characters the code page cannot hold\n"
       "become \"?\" in descriptions (counted) and are percent-encoded in addresses.\n"
       "Links whose address begins with \"#\" are skipped (counted); folders deeper\n"
       "than 256 levels give their links to the folder above them. Prints number and\n"
       "caption, then a summary.\n"},
      {"move-section",
       "Usage: mevro-cli move-section SECTION left|right\n"
       "Swaps SECTION with its left or right neighbour.\n"},
      {"dedupe",
       "Usage: mevro-cli dedupe SECTION SUBSECTION\n"
       "Removes every record of SUBSECTION whose address (letter case counts) an upper\n"
       "record of it already has, whatever its date, picture and description: the\n"
       "upper record stays. The picture of a removed record is deleted when no record\n"
       "left in the Section names it. Prints how many records were removed.\n"
       "A secret Section needs the secret table's password.\n"},
      {"delete", "Usage: mevro-cli delete SECTION SUBSECTION POSITION [--delete-picture]\n" + std::string(kRecordNote) +
                     "Deletes the record, as Delete in the window does, and prints it (address,\n"
                     "description, date, picture). Its picture file stays unless --delete-picture\n"
                     "is given; it is removed only after the Section is written.\n"
                     "A secret Section needs the secret table's password.\n"},
      {"edit", "Usage: mevro-cli edit SECTION SUBSECTION POSITION [--url ADDRESS] [--description TEXT]\n" +
                   std::string(kRecordNote) +
                   "Gives the record a new address, a new description or both, in place, as Edit\n"
                   "in the window does: it is stamped with the current date and time and keeps\n"
                   "its picture. Prints the record as written. An address with \"*\", one\n"
                   "beginning with \"#\" and text the code page cannot hold are refused.\n"
                   "A secret Section needs the secret table's password.\n"},
      {"move", "Usage: mevro-cli move SECTION SUBSECTION POSITION SECTION SUBSECTION\n" + std::string(kRecordNote) +
                   "Moves the record to the top of the Subsection named last, in the same or in\n"
                   "another Section, as Cut in the window does; it keeps its date and picture.\n"
                   "The other Section's file is written first, so an interrupted move leaves the\n"
                   "record in both places, never in none. Prints the record. A secret Section\n"
                   "needs the secret table's password; a record never moves into a secret\n"
                   "Section from another Section.\n"},
      {"open", "Usage: mevro-cli open SECTION SUBSECTION POSITION\n" + std::string(kRecordNote) +
                   "Opens the record's address in a new window of the browser chosen in the\n"
                   "window's Configuration (the desktop's default browser unless another is\n"
                   "chosen); a mailto: address goes to the desktop's mail program. The browser\n"
                   "goes on after the command ends. An address beginning with \"-\" is never\n"
                   "handed to a program. Takes no lock: it works while Mevro is open.\n"
                   "A secret Section needs the secret table's password.\n"},
      {"import-favorites",
       "Usage: mevro-cli import-favorites DIR\n"
       "Adds a Section named after DIR from the Internet shortcut files (*.url, any\n"
       "case) of DIR and its subfolders: a Subsection per folder that holds any,\n"
       "named after the folder's full path, folders depth first in name order; a\n"
       "record per shortcut with its address and the file name as description.\n"
       "Symbolic links to folders are not followed; what cannot be read is counted\n"
       "as skipped, and so are addresses beginning with \"#\". The tree is read before\n"
       "the data folder is locked. Prints the new Section's number and caption, then\n"
       "the counts.\n"},
      {"links",
       "Usage: mevro-cli links DIR EXT\n"
       "Adds a Section \"Links on *.EXT\" with a record for every file of DIR and its\n"
       "subfolders whose name ends in .EXT (any case): the file's full path as the\n"
       "address, its name as the description, a Subsection per folder. EXT is a bare\n"
       "extension such as doc or txt. Prints the new Section and the counts.\n"},
      {"harvest",
       "Usage: mevro-cli harvest FILE SECTION SUBSECTION [--separators START END [--keep-end]]\n"
       "Reads FILE and adds the addresses found in it as the first records of\n"
       "SUBSECTION, the file's path as their description. Without --separators FILE\n"
       "is a web page: every address beginning with http:// or https:// (up to the\n"
       "next double quote) and every mailto: address is taken. With --separators,\n"
       "each line gives at most one address, from START up to END (END included with\n"
       "--keep-end), at most 2000 a run; addresses beginning with \"#\" are skipped\n"
       "(counted). Prints the counts. FILE may be a pipe: it is read to its end before\n"
       "the data folder is locked. A file that cannot be read ends the command (exit\n"
       "status 1) with nothing added.\n"
       "A secret Section needs the secret table's password.\n"},
      {"import-browser",
       "Usage: mevro-cli import-browser firefox|chromium [PROFILE]\n"
       "Adds a Section from the bookmarks of a browser profile of this user: each\n"
       "bookmark folder a Subsection (\"Menu / News\" for nested folders), each\n"
       "bookmark a record with its title and the date it was added. PROFILE is a\n"
       "profile's name, its folder name or its path; without it the default profile.\n"
       "Firefox's database is read from a private copy, so a running Firefox is not\n"
       "disturbed; copies left by a killed import are removed. Folders deeper than\n"
       "256 levels give their bookmarks to the folder above them, a folder listed\n"
       "inside itself is read once, bookmarks whose address begins with \"#\" are\n"
       "skipped. Prints the new Section and the number of bookmarks.\n"},
  };
  // The map is static, so the returned reference stays valid for the program's lifetime. Nothing
  // adds entries at run time, so a command missing here has no help of its own, and helpText
  // answers it with an empty string.
  return help;
}

}  // namespace

// There are three cases: an empty command gives the program help, a known one gives its own text
// plus the shared options line, and an unknown one gives an empty string. Example:
// helpText("move-section") returns "Usage: mevro-cli move-section SECTION left|right", then "Swaps
// SECTION with its left or right neighbour.", then the options line. helpText("Merge") returns an
// empty string, because the lookup compares keys exactly and letter case counts.
std::string helpText(const std::string& command) {
  // Tested first, so an empty key never reaches the map. kProgramHelp is copied into the returned
  // std::string.
  if (command.empty()) return kProgramHelp;
  // The map is built only when a command's help is first asked for. The program help never touches
  // it.
  const auto& help = commandHelp();
  // find matches whole keys exactly, with no prefixes, abbreviations or case folding, so "check"
  // and "check-links" remain separate entries.
  const auto it = help.find(command);
  // An empty string is the only sign of an unknown command. Every text in the map is non-empty, so
  // a caller can test the result for emptiness to tell the two apart.
  if (it == help.end()) return {};
  // The global options line is appended here rather than written into each text, so every command
  // text ends with the same three options and a pointer to the program help. Each stored text
  // already ends in a newline, so the options line starts on a line of its own. Example: the
  // "sections" entry ends "...secret (true/false)}." and the options line follows it.
  return it->second + "Options: --data-dir DIR, --password-file FILE, --wait SECONDS (see mevro-cli --help).\n";
}

}  // namespace mevro::cli
