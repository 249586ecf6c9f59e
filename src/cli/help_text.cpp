#include <map>

#include "cli/commands.h"

namespace mevro::cli {

namespace {

const char* const kProgramHelp =
    "Usage: mevro-cli [--data-dir DIR] [--password-file FILE] COMMAND [ARGUMENTS]\n"
    "\n"
    "The Mevro catalogue from the command line. Output is UTF-8; tables are\n"
    "tab-separated, one row a line.\n"
    "\n"
    "Reading (these work while Mevro is open on the folder):\n"
    "  sections                        Sections: number, caption, secret (yes/no)\n"
    "  subsections SECTION             the Subsection names of a Section\n"
    "  list SECTION [SUBSECTION]       records: address, description, date, picture\n"
    "  find TEXT [--fields F] [--section SECTION [--subsection NAME]]\n"
    "                                  records whose fields contain TEXT\n"
    "  check                           report what is wrong in the data folder\n"
    "  check-links [SECTION [SUBSECTION]] [--only-bad] [--jobs N] [--timeout S]\n"
    "                                  whether the records' addresses still work\n"
    "\n"
    "Changing (refused while Mevro is open on the folder):\n"
    "  add SECTION SUBSECTION ADDRESS [DESCRIPTION]\n"
    "  new-section NAME\n"
    "  new-subsection SECTION NAME\n"
    "  rename-section SECTION NAME\n"
    "  delete-section SECTION\n"
    "  move-section SECTION left|right\n"
    "  import-favorites DIR            a Section from the *.url files of a folder tree\n"
    "  links DIR EXT                   a Section of links to the *.EXT files of a tree\n"
    "  harvest FILE SECTION SUBSECTION [--separators START END [--keep-end]]\n"
    "                                  addresses found in a file, as records\n"
    "  import-browser firefox|chromium [PROFILE]\n"
    "                                  a Section from a browser profile's bookmarks\n"
    "\n"
    "A SECTION is its tab number or its exact caption.\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR        the data folder (else $MEVRO_DATA_DIR, else\n"
    "                        $XDG_DATA_HOME/mevro, else ~/.local/share/mevro)\n"
    "  --password-file FILE  the secret table's password (first line of FILE), needed\n"
    "                        for the records of a secret Section; without it the\n"
    "                        password is asked on the terminal\n"
    "  --help                this text; COMMAND --help for one command;\n"
    "                        help commands lists the commands\n"
    "  --                    every later argument is text, even if it starts with -\n"
    "\n"
    "Exit status: 0 success, 1 an operation failed or was refused, 2 wrong usage.\n";

// The manual page and the shell's completion are made from these texts, so each keeps
// their shape: the first line is "Usage: mevro-cli COMMAND ARGUMENTS" (continued on lines
// that start with blanks), options stand there as "--name VALUE" or "--name", and values
// are written in capitals. SECTION and SUBSECTION complete to the folder's captions and
// Subsection names, FILE and DIR to paths, a|b and a,b,c to their words.
const std::map<std::string, std::string>& commandHelp() {
  static const std::map<std::string, std::string> help = {
      {"sections",
       "Usage: mevro-cli sections\n"
       "Lists every Section: tab number, caption and whether it is secret (yes/no).\n"
       "Secret Sections are listed too; their records need the password.\n"},
      {"subsections",
       "Usage: mevro-cli subsections SECTION\n"
       "Lists the Subsection names of SECTION in file order, one a line.\n"
       "A secret Section needs the secret table's password.\n"},
      {"list",
       "Usage: mevro-cli list SECTION [SUBSECTION]\n"
       "Lists records as the window shows them: address, description, date, picture.\n"
       "Without SUBSECTION every Subsection is listed in turn and each row starts\n"
       "with the Subsection name. Subsections that share a name are shown together.\n"
       "A record line that cannot be split ends the list (exit status 1).\n"
       "A secret Section needs the secret table's password.\n"},
      {"find",
       "Usage: mevro-cli find TEXT [--fields url,date,descr,picture]\n"
       "                      [--section SECTION [--subsection NAME]]\n"
       "Every record one of whose chosen fields contains TEXT, ignoring case (Latin\n"
       "and Cyrillic letters). --fields chooses among url, date, descr and picture\n"
       "(all four when not given). Without --section every Section is searched;\n"
       "secret Sections are searched only with --password-file, otherwise they are\n"
       "skipped with a note on standard error.\n"
       "Each match is one row: Section number, Subsection, row in the Subsection,\n"
       "address, description, date, picture.\n"},
      {"check",
       "Usage: mevro-cli check\n"
       "Reads the whole data folder without changing anything and reports: an index\n"
       "that cannot be read, whose count is below 1 or that lacks captions, Section\n"
       "files the index names but the folder lacks, Section files no Section owns,\n"
       "record lines that cannot be split, pictures that records name but image/\n"
       "lacks, pictures no record names, and a Vklx.raz left behind.\n"
       "Exit status 1 when a problem was found. Record texts are never shown.\n"},
      {"check-links",
       "Usage: mevro-cli check-links [SECTION [SUBSECTION]] [--only-bad] [--jobs N] [--timeout S]\n"
       "Checks whether the addresses of the records still work: those of every Section that\n"
       "can be read (secret Sections only with --password-file, otherwise they are skipped\n"
       "with a note on standard error), of SECTION, or of one of its Subsections. Web and\n"
       "FTP addresses are asked with HEAD (with GET, cut after the headers, when a server\n"
       "refuses HEAD), N at once (default 8) and never more than two to one host, each\n"
       "within S seconds (default 10), following up to ten redirects; file: addresses and\n"
       "local paths are checked by whether the file exists; mailto: and other schemes are\n"
       "not checked. Each record is one row: Section number, Subsection, address, result\n"
       "(ok, moved, dead, error, timeout, tls-error, not-checked), status code, and the\n"
       "final address after redirects. --only-bad leaves out the ok and not-checked rows.\n"
       "The results are kept in linkcheck.txt of the data folder, except those of secret\n"
       "Sections; while the window is open on the folder they are only printed. Ctrl-C\n"
       "stops the check and keeps what was found so far.\n"
       "Exit status 0 when every checked address is ok, 1 when one is not, 130 when\n"
       "stopped by Ctrl-C.\n"},
      {"add",
       "Usage: mevro-cli add SECTION SUBSECTION ADDRESS [DESCRIPTION]\n"
       "Adds a record as the first of SUBSECTION, stamped with the current date and\n"
       "time, and prints it (address, description, date, picture). An address with\n"
       "\"*\" and text the data folder's code page cannot hold are refused.\n"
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
      {"move-section",
       "Usage: mevro-cli move-section SECTION left|right\n"
       "Swaps SECTION with its left or right neighbour.\n"},
      {"import-favorites",
       "Usage: mevro-cli import-favorites DIR\n"
       "Adds a Section named after DIR from the Internet shortcut files (*.url, any\n"
       "case) of DIR and its subfolders: a Subsection per folder that holds any,\n"
       "named after the folder's full path, folders depth first in name order; a\n"
       "record per shortcut with its address and the file name as description.\n"
       "Symbolic links to folders are not followed; what cannot be read is counted\n"
       "as skipped. Prints the new Section's number and caption, then the counts.\n"},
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
       "--keep-end), at most 2000 a run. Prints the counts. A file that cannot be read\n"
       "ends the command (exit status 1) with nothing added.\n"
       "A secret Section needs the secret table's password.\n"},
      {"import-browser",
       "Usage: mevro-cli import-browser firefox|chromium [PROFILE]\n"
       "Adds a Section from the bookmarks of a browser profile of this user: each\n"
       "bookmark folder a Subsection (\"Menu / News\" for nested folders), each\n"
       "bookmark a record with its title and the date it was added. PROFILE is a\n"
       "profile's name, its folder name or its path; without it the default profile.\n"
       "Firefox's database is read from a private copy, so a running Firefox is not\n"
       "disturbed. Prints the new Section and the number of bookmarks.\n"},
  };
  return help;
}

}  // namespace

std::string helpText(const std::string& command) {
  if (command.empty()) return kProgramHelp;
  const auto& help = commandHelp();
  const auto it = help.find(command);
  if (it == help.end()) return {};
  return it->second + "Options: --data-dir DIR, --password-file FILE (see mevro-cli --help).\n";
}

}  // namespace mevro::cli
