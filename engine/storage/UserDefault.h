#pragma once
// The game's persistent key-value settings, kept in SQLite in the writable folder.
// Every set call is committed (WAL, synchronous=NORMAL) before it returns, so a write that
// returned survives the process being killed at any moment (a crash of the whole system
// may lose the last ones: waiting for the disk on each write would stall frames). A
// damaged file (not a database, or failing its integrity check) is set aside as "<file>.damaged-1" (the one
// before becomes "-2"; older ones go), what can still be read of it is copied into a
// fresh store, and saving goes on there. A store that cannot be written (a read-only or
// full folder) is read into memory: the game plays with its values, saving is off for the
// session. Only when nothing can be read at all does the store run from an empty memory.
// Changes that read and write one value (counters) are one transaction, which another
// process using the same file waits for.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class UserDefault {
public:
    // Opens the store on first use.
    static UserDefault* getInstance();
    // Closes the store; the next getInstance() opens it again (at the current path).
    static void destroyInstance();
    // getWritablePath() + "UserDefault.sqlite".
    static std::string getFilePath();
    // Where a damaged store is set aside: 1 the latest, 2 the one before.
    static std::string getDamagedFilePath(int generation);

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;
    ~UserDefault();

    // Absent keys (and a null key) give the default. A value stored with another type is
    // converted: numbers to bool are "nonzero", strings are parsed ("true"/"false" or a
    // number), numbers to strings are printed; a string that doesn't parse gives the default.
    bool getBoolForKey(const char* key, bool defaultValue = false);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    float getFloatForKey(const char* key, float defaultValue = 0.f);
    double getDoubleForKey(const char* key, double defaultValue = 0.0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    // Stores change(the value read as by getIntegerForKey) in one transaction, so no change
    // made meanwhile by another process is lost; returns what is stored then. A change that
    // gives the value back, of a key that is there, writes nothing. `change` must not call
    // into the store.
    int changeIntegerForKey(const char* key, int defaultValue, const std::function<int(int)>& change);

    void deleteValueForKey(const char* key);
    bool hasKey(const char* key);
    // Nothing to do: every write is already committed.
    void flush() {}

    // True when the store runs from memory (nothing will persist): a copy of a file it
    // cannot write, or empty.
    bool isInMemory() const { return _inMemory; }

private:
    enum class Type : int { Bool = 1, Integer = 2, Float = 3, Double = 4, String = 5 };
    struct Value;

    struct Salvaged;

    UserDefault();
    // `damaged` is set when the file is there but is no sound database; `why` says what failed.
    bool openFile(const std::string& path, bool* damaged = nullptr, std::string* why = nullptr);
    bool recoverDamaged(const std::string& path, const std::string& why);
    bool openCopy(const std::string& path, const std::string& why);
    static bool scanRows(sqlite3* db, std::vector<Salvaged>& rows);
    static void freeRows(std::vector<Salvaged>& rows);
    void restore(const std::vector<Salvaged>& rows);
    bool openMemory();
    bool prepare();
    void close();
    bool read(const char* key, Value& out);
    bool write(const char* key, Type type, const Value& value);
    static int toInteger(const Value& v, int defaultValue);

    std::mutex _mutex;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    bool _inMemory = false;
};

}  // namespace engine
