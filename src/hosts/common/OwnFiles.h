#pragma once
#include <string>
#include <utility>
#include <vector>

namespace host::ownfiles {

// The game's folder under the user's data and configuration folders.
constexpr const char* FOLDERNAME = "drubble";
// Where the record is kept when no --save-dir is given: $DRUBBLE_SAVE_DIR, else
// $XDG_DATA_HOME/drubble (an absolute one), else ~/.local/share/drubble, else "drubble-save".
std::string defaultSaveFolder();
// The user's settings file: $XDG_CONFIG_HOME/drubble/settings.json (an absolute one), else
// ~/.config/drubble/settings.json; empty when neither folder is known.
std::string userSettingsFile();

// The files the game keeps in its save folder, named once here: what the folder's lock clears,
// what an output option may never name, what a replay's own folder holds.
enum class Kind {
  Written,   // written atomically: ".<name>.tmp-XXXXXX" beside it while a write is under way
  Numbered,  // copies moved aside: <name><n>
  Lock,      // held while a copy of the game uses the folder
};
struct Entry {
  std::string name;
  Kind kind;
  const char* what;  // for messages
};
const std::vector<Entry>& saveFolder();

// The lock file's name in the save folder.
const std::string& lockName();
// Whether a name in the save folder is a temporary file of one of the game's own atomic writes.
bool isOwnTemp(const std::string& name);
// Whether a name in the save folder is one of the game's own files (temporary ones included);
// what it is, for messages.
const char* ownName(const std::string& name);

// The files of one invocation an output option may not be: the save folder's, the settings file
// and the files read (option, path).
struct Invocation {
  std::string saveDir;
  std::string settingsFile;
  std::vector<std::pair<std::string, std::string>> inputs;
};
// Why writing `output` would touch one of the game's own files, or empty. Compared by device
// and inode where the output exists, and by its path with links resolved where it does not.
std::string clash(const std::string& output, const Invocation& own);

// A replay's save folder of its own, under the system's temporary folder, with this process's id
// in its name so that one a killed replay left behind can be told from one in use.
bool makeReplayFolder(std::string& dir, std::string* error);
// Removes the game's own files from a folder, then the folder if it is empty then: a file the
// game did not make stays, and so does the folder holding it.
void removeOwnFolder(const std::string& dir);
// Removes replay folders of this user whose process is gone.
void clearStaleReplayFolders();

}  // namespace host::ownfiles
