#include "storage/UserDefault.h"

#include "base/FileUtils.h"
#include "base/Log.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

// `type` tells which field read filled: i for Bool and Integer, d for Float and Double, s for
// String. The setters leave it at its default and pass the type to write separately.
struct UserDefault::Value {
    Type type = Type::String;
    int64_t i = 0;
    double d = 0.0;
    std::string s;
};

namespace {

// Guards creation and destruction, not use: a pointer from getInstance dangles once
// destroyInstance has run.
std::mutex g_instanceMutex;
std::unique_ptr<UserDefault> g_instance;

constexpr int kBusyTimeoutMs = 5000;
// type refines the value's SQLite storage class: bool vs int, float vs double.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS data (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        log::engine("UserDefault: '%s' failed: %s", sql, err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        return false;
    }
    return true;
}

// Runs a one-row pragma and returns its first column, "" on failure.
std::string pragmaText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        // The text belongs to the statement, so it is copied before sqlite3_finalize releases it.
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (text) result = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(stmt);
    return result;
}

// The whole string must be a number: "12px", " 5" and "" all fail, as does a value out of double's
// range. from_chars does not take a leading plus, so it is stepped over and "+2.5" gives 2.5.
bool parseDouble(const std::string& s, double& out) {
    const char* begin = s.data();
    const char* end = begin + s.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && begin != end;
}

// Takes three spellings of each word, then any number: "2" is true, "0.0" is false, "yes" and
// "nan" fail. The comma in the returns sets `out` and then yields true for success.
bool parseBool(const std::string& s, bool& out) {
    if (s == "true" || s == "TRUE" || s == "True") return out = true, true;
    if (s == "false" || s == "FALSE" || s == "False") return out = false, true;
    double d;
    if (!parseDouble(s, d) || std::isnan(d)) return false;
    out = d != 0.0;
    return true;
}

// Truncates toward zero and saturates at the int range; NaN has no integer value.
bool doubleToInt(double d, int& out) {
    if (std::isnan(d)) return false;
    // The limits are tested first because casting a double outside int's range is undefined. So
    // 3e9 gives 2147483647, and -2.7 gives -2.
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) out = std::numeric_limits<int>::max();
    else if (d <= static_cast<double>(std::numeric_limits<int>::min())) out = std::numeric_limits<int>::min();
    else out = static_cast<int>(d);
    return true;
}

// SQLite integers have 64 bits, so a stored 3000000000 comes back as 2147483647 instead of
// wrapping.
int saturateInt(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// to_chars without a precision writes the fewest digits that read back as the same T, so the type
// matters: 0.1f gives "0.1", but widened to double it would give "0.10000000149011612".
template <class T>
std::string shortest(T v) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance) g_instance.reset(new UserDefault());
    return g_instance.get();
}

void UserDefault::destroyInstance() {
    std::lock_guard lock(g_instanceMutex);
    g_instance.reset();
}

std::string UserDefault::getFilePath() {
    return FileUtils::getInstance().getWritablePath() + "UserDefault.sqlite";
}

// Generation 1 is the copy set aside last and 2 the one before it; recoverDamaged moves them
// along.
std::string UserDefault::getDamagedFilePath(int generation) {
    return getFilePath() + ".damaged-" + std::to_string(generation);
}

UserDefault::UserDefault() {
    const std::string path = getFilePath();
    bool damaged = false;
    std::string why;
    if (openFile(path, &damaged, &why)) return;
    if (damaged && recoverDamaged(path, why)) return;
    // A folder that is read-only or full still holds the player's values: play with them.
    if (openCopy(path, why)) return;
    log::engine("UserDefault: cannot use %s (%s), settings will not be saved this session", path.c_str(),
                why.c_str());
    if (!openMemory()) log::engine("UserDefault: no in-memory database either, every read gives its default");
}

UserDefault::~UserDefault() { close(); }

bool UserDefault::openFile(const std::string& path, bool* damaged, std::string* why) {
    // Only a regular file that SQLite calls corrupt or foreign is damaged; a missing
    // folder, a folder in the way or no permission is not the file's fault.
    auto fail = [&](const std::string& reason, int code) {
        std::error_code ec;
        if (damaged && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) && fs::is_regular_file(path, ec))
            *damaged = true;
        if (why) *why = reason;
        close();
        return false;
    };
    auto sqliteFailure = [&](const char* what) {
        return fail(std::string(what) + ": " + sqlite3_errmsg(_db), sqlite3_extended_errcode(_db) & 0xff);
    };
    int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return fail(std::string("open failed: ") + (_db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc)), rc);
    sqlite3_busy_timeout(_db, kBusyTimeoutMs);
    // A damaged or foreign file fails one of these, so it is caught here rather than on the
    // first read in the middle of a game.
    std::string mode = pragmaText(_db, "PRAGMA journal_mode=WAL");
    if (mode.empty()) return sqliteFailure("cannot be read");
    if (mode != "wal") log::engine("UserDefault: journal mode is %s, not wal", mode.c_str());
    // In WAL mode NORMAL still makes each commit survive the process being killed; only
    // a crash of the whole system may lose the last commits. FULL would wait for the disk
    // on every write, tens of milliseconds in a frame on a busy device.
    if (sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(_db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqliteFailure("cannot set the store up");
    std::string check = pragmaText(_db, "PRAGMA quick_check");
    if (check != "ok") {
        // A check that ran and found faults is damage whatever its error code says.
        if (!check.empty()) return fail("integrity check failed: " + check, SQLITE_CORRUPT);
        return sqliteFailure("integrity check failed");
    }
    // SQLite opens a file it may not write read-only without a word; every write would fail.
    if (sqlite3_db_readonly(_db, "main") == 1) return fail("the file is read-only", SQLITE_READONLY);
    if (!prepare()) return fail("cannot prepare the statements", SQLITE_ERROR);
    return true;
}

// A plain holder with no destructor: copies share the pointer, and recoverDamaged frees each value
// once on either way out.
struct UserDefault::Salvaged {
    std::string key;
    int type = 0;
    sqlite3_value* value = nullptr;  // owned: sqlite3_value_dup
};

void UserDefault::freeRows(std::vector<Salvaged>& rows) {
    for (Salvaged& row : rows) sqlite3_value_free(row.value);
    rows.clear();
}

namespace {

// A file: URI for `path` with `query`; characters SQLite reads as URI syntax are escaped.
std::string fileUri(const std::string& path, const char* query) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?" + query;
}

}  // namespace

// Reads every row `db` still gives, in rowid order: a damaged page ends a scan, and the
// next one starts further on, so rows past the damage are not lost with it. False when
// the table could not be read at all.
bool UserDefault::scanRows(sqlite3* db, std::vector<Salvaged>& rows) {
    sqlite3_stmt* scan = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid, key, type, value FROM data WHERE rowid >= ?1 ORDER BY rowid", -1, &scan,
                           nullptr) != SQLITE_OK)
        return false;
    bool reachedEnd = false;
    sqlite3_int64 from = 0;  // rowids the store hands out start at 1
    sqlite3_int64 skip = 1;
    // Bounded: a few dozen restarts cover any jump in rowids.
    for (int restarts = 0; restarts < 64; ++restarts) {
        sqlite3_bind_int64(scan, 1, from);
        int rc;
        bool any = false;
        while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
            any = true;
            const sqlite3_int64 rowid = sqlite3_column_int64(scan, 0);
            const unsigned char* key = sqlite3_column_text(scan, 1);
            sqlite3_value* value = sqlite3_value_dup(sqlite3_column_value(scan, 3));
            if (key && value)
                rows.push_back({reinterpret_cast<const char*>(key), sqlite3_column_int(scan, 2), value});
            else
                sqlite3_value_free(value);
            from = rowid == std::numeric_limits<sqlite3_int64>::max() ? rowid : rowid + 1;
            skip = 1;
        }
        sqlite3_reset(scan);
        if (rc == SQLITE_DONE) {
            reachedEnd = true;
            break;
        }
        // Past the row that failed, a little further each time nothing came back.
        if (!any) skip = skip > (std::numeric_limits<sqlite3_int64>::max() >> 2) ? skip : skip * 4;
        if (from > std::numeric_limits<sqlite3_int64>::max() - skip) break;
        from += skip;
    }
    sqlite3_finalize(scan);
    return reachedEnd || !rows.empty();
}

// A store that cannot be written (a read-only or full folder, a read-only file) is read
// into memory: the game plays with the player's values, nothing changed is saved, and the
// file stays as it was.
bool UserDefault::openCopy(const std::string& path, const std::string& why) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::vector<Salvaged> rows;
    bool readable = false;
    bool immutable = false;
    // Read-only sees the last commits still in the journal, but needs the journal's index
    // file; where that cannot be made, nothing can write the store either, and SQLite reads
    // it as immutable, without the journal.
    for (bool asImmutable : {false, true}) {
        immutable = asImmutable;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(fileUri(path, immutable ? "immutable=1" : "mode=ro").c_str(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            readable = scanRows(db, rows);
        }
        sqlite3_close_v2(db);
        if (readable) break;
        freeRows(rows);
    }
    if (!readable || !openMemory()) {
        freeRows(rows);
        return false;
    }
    restore(rows);
    const bool journalUnread = immutable && fs::file_size(path + "-wal", ec) > 0 && !ec;
    log::engine("UserDefault: %s cannot be written (%s); playing with the %zu values it holds%s, saving is off "
                "this session",
                path.c_str(), why.c_str(), rows.size(),
                journalUnread ? " (not the last ones, still in its journal, which cannot be read here)" : "");
    freeRows(rows);
    return true;
}

bool UserDefault::recoverDamaged(const std::string& path, const std::string& why) {
    std::vector<Salvaged> rows;
    sqlite3* old = nullptr;
    if (sqlite3_open_v2(path.c_str(), &old, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
        scanRows(old, rows);
    if (old) sqlite3_close_v2(old);

    // The damaged file and its journal go aside together, keeping the one before too.
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string current = path + suffix;
        const std::string latest = getDamagedFilePath(1) + suffix;
        const std::string before = getDamagedFilePath(2) + suffix;
        fs::remove(before, ec);
        if (fs::exists(latest, ec)) fs::rename(latest, before, ec);
        if (!fs::exists(current, ec)) continue;
        fs::rename(current, latest, ec);
        if (ec && *suffix == '\0') {
            log::engine("UserDefault: the store is damaged (%s) and cannot be set aside: %s", why.c_str(),
                        ec.message().c_str());
            freeRows(rows);
            return false;
        }
        if (ec) fs::remove(current, ec);
    }
    const bool opened = openFile(path) || openMemory();
    if (opened) restore(rows);
    log::engine("UserDefault: the store was damaged (%s); set it aside as %s, kept %zu values, %s", why.c_str(),
                getDamagedFilePath(1).c_str(), rows.size(),
                _inMemory ? "but no fresh file could be made (nothing is saved this session)" : "saving to a fresh one");
    freeRows(rows);
    return opened;
}

// One transaction makes all the rows a single commit. Rows arrive in rowid order and the upsert
// replaces, so the highest rowid wins when a damaged table repeats a key. A row that fails is
// passed over and the rest still go in.
void UserDefault::restore(const std::vector<Salvaged>& rows) {
    if (rows.empty() || !_upsert) return;
    exec(_db, "BEGIN");
    for (const Salvaged& row : rows) {
        sqlite3_bind_text(_upsert, 1, row.key.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(_upsert, 2, row.type);
        sqlite3_bind_value(_upsert, 3, row.value);
        sqlite3_step(_upsert);
        sqlite3_reset(_upsert);
        sqlite3_clear_bindings(_upsert);
    }
    exec(_db, "COMMIT");
}

// Runs after the file attempt has closed, so _db is free to reuse. The conditions stop at the
// first failure, and close() clears whatever was opened by then.
bool UserDefault::openMemory() {
    if (sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !exec(_db, kSchema) || !prepare()) {
        close();
        return false;
    }
    _inMemory = true;
    return true;
}

// The two arrays pair up by index, so their order and the loop's count must change together. The
// table has to exist already, which is why callers run kSchema first. On failure, statements
// prepared so far are left for the caller's close().
bool UserDefault::prepare() {
    const char* sqls[] = {
        "SELECT type, value FROM data WHERE key = ?1",
        "INSERT OR REPLACE INTO data (key, type, value) VALUES (?1, ?2, ?3)",
        "DELETE FROM data WHERE key = ?1",
    };
    sqlite3_stmt** stmts[] = {&_select, &_upsert, &_delete};
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_prepare_v3(_db, sqls[i], -1, SQLITE_PREPARE_PERSISTENT, stmts[i], nullptr) != SQLITE_OK) {
            log::engine("UserDefault: prepare failed: %s", sqlite3_errmsg(_db));
            return false;
        }
    }
    return true;
}

// Works on a half-opened store and when called twice, since finalizing null does nothing.
// Statements go first because sqlite3_close_v2 keeps the connection alive while any remain. The
// null pointers left behind are what read, write and deleteValueForKey test.
void UserDefault::close() {
    for (sqlite3_stmt** stmt : {&_select, &_upsert, &_delete}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

// Needs _mutex held, as the one select statement is shared. False covers a missing key, a null
// key, no database and a failed read alike, so callers give their default for all of them.
bool UserDefault::read(const char* key, Value& out) {
    if (!key || !_select) return false;
    sqlite3_bind_text(_select, 1, key, -1, SQLITE_STATIC);
    bool found = false;
    int rc = sqlite3_step(_select);
    if (rc == SQLITE_ROW) {
        found = true;
        // The number is compared with known types before any cast, so an unknown one never becomes
        // a Type. An integer value marked Bool reads as Bool; the same value marked String reads
        // as Integer.
        const int stored = sqlite3_column_int(_select, 0);
        const bool integral = stored == static_cast<int>(Type::Bool) || stored == static_cast<int>(Type::Integer);
        const bool real = stored == static_cast<int>(Type::Float) || stored == static_cast<int>(Type::Double);
        // The value's own storage class wins over the type column, which only refines it
        // (bool vs int, float vs double).
        switch (sqlite3_column_type(_select, 1)) {
            case SQLITE_INTEGER:
                out.type = integral ? static_cast<Type>(stored) : Type::Integer;
                out.i = sqlite3_column_int64(_select, 1);
                break;
            case SQLITE_FLOAT:
                out.type = real ? static_cast<Type>(stored) : Type::Double;
                out.d = sqlite3_column_double(_select, 1);
                break;
            case SQLITE_NULL:
                // SQLite stores a bound NaN as NULL.
                out.type = real ? static_cast<Type>(stored) : Type::Double;
                out.d = std::numeric_limits<double>::quiet_NaN();
                // A NULL counts as a stored NaN only under a Float or Double mark; under any other
                // it is treated as a missing key.
                found = real;
                break;
            default: {
                out.type = Type::String;
                const unsigned char* text = sqlite3_column_text(_select, 1);
                // Asked for after the text, so the size is that of the UTF-8 form just fetched.
                // Using it instead of a terminator keeps zero bytes inside the string.
                const int size = sqlite3_column_bytes(_select, 1);
                if (text) out.s.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
            }
        }
    } else if (rc != SQLITE_DONE) {
        log::engine("UserDefault: read failed: %s", sqlite3_errmsg(_db));
    }
    // An unreset statement would keep its read transaction open and hold back WAL checkpoints.
    // Clearing the bindings drops the pointer to the caller's key, which SQLITE_STATIC bound
    // without copying.
    sqlite3_reset(_select);
    sqlite3_clear_bindings(_select);
    return found;
}

bool UserDefault::write(const char* key, Type type, const Value& value) {
    if (!key || !_upsert) return false;
    sqlite3_bind_text(_upsert, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(_upsert, 2, static_cast<int>(type));
    switch (type) {
        case Type::Bool:
        case Type::Integer: sqlite3_bind_int64(_upsert, 3, value.i); break;
        case Type::Float:
        case Type::Double: sqlite3_bind_double(_upsert, 3, value.d); break;
        case Type::String:
            sqlite3_bind_text64(_upsert, 3, value.s.data(), value.s.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
    }
    int rc = sqlite3_step(_upsert);
    // The key is outside input and may be private: never in the log.
    if (rc != SQLITE_DONE) log::engine("UserDefault: write failed: %s", sqlite3_errmsg(_db));
    sqlite3_reset(_upsert);
    sqlite3_clear_bindings(_upsert);
    return rc == SQLITE_DONE;
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    std::lock_guard lock(_mutex);
    Value v;
    if (!read(key, v)) return defaultValue;
    switch (v.type) {
        case Type::Bool:
        case Type::Integer: return v.i != 0;
        case Type::Float:
        // NaN is neither true nor false, so it gives the default.
        case Type::Double: return std::isnan(v.d) ? defaultValue : v.d != 0.0;
        case Type::String: {
            bool b;
            return parseBool(v.s, b) ? b : defaultValue;
        }
    }
    return defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    std::lock_guard lock(_mutex);
    Value v;
    return read(key, v) ? toInteger(v, defaultValue) : defaultValue;
}

int UserDefault::changeIntegerForKey(const char* key, int defaultValue, const std::function<int(int)>& change) {
    std::lock_guard lock(_mutex);
    if (!key || !_upsert) return defaultValue;
    // IMMEDIATE takes the write lock before the read (waiting out another writer), so no
    // other process can write between the two.
    if (sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        log::engine("UserDefault: change failed: %s", sqlite3_errmsg(_db));
        Value v;
        return read(key, v) ? toInteger(v, defaultValue) : defaultValue;
    }
    Value v;
    const bool found = read(key, v);
    const int before = found ? toInteger(v, defaultValue) : defaultValue;
    Value next;
    next.i = change(before);
    bool stored = true;
    if (!found || next.i != before) stored = write(key, Type::Integer, next);
    if (stored && sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return static_cast<int>(next.i);
    if (stored) log::engine("UserDefault: change failed: %s", sqlite3_errmsg(_db));
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return before;
}

int UserDefault::toInteger(const Value& v, int defaultValue) {
    int out = defaultValue;
    switch (v.type) {
        case Type::Bool:
        case Type::Integer: return saturateInt(v.i);
        case Type::Float:
        case Type::Double: return doubleToInt(v.d, out) ? out : defaultValue;
        case Type::String: {
            bool b;
            if (v.s == "true" || v.s == "false") return parseBool(v.s, b) && b ? 1 : 0;
            double d;
            return parseDouble(v.s, d) && doubleToInt(d, out) ? out : defaultValue;
        }
    }
    return defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    std::lock_guard lock(_mutex);
    Value v;
    if (!read(key, v)) return defaultValue;
    switch (v.type) {
        case Type::Bool:
        case Type::Integer: return static_cast<double>(v.i);
        case Type::Float:
        // A stored NaN is returned as it is, unlike in the bool and integer getters, which give
        // their default.
        case Type::Double: return v.d;
        case Type::String: {
            double d;
            return parseDouble(v.s, d) ? d : defaultValue;
        }
    }
    return defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    std::lock_guard lock(_mutex);
    Value v;
    if (!read(key, v)) return defaultValue;
    // A float goes in as the exact double of itself, so it comes back unchanged.
    switch (v.type) {
        case Type::Bool:
        case Type::Integer: return static_cast<float>(v.i);
        case Type::Float:
        case Type::Double: return static_cast<float>(v.d);
        case Type::String: {
            double d;
            return parseDouble(v.s, d) ? static_cast<float>(d) : defaultValue;
        }
    }
    return defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::lock_guard lock(_mutex);
    Value v;
    if (!read(key, v)) return defaultValue;
    switch (v.type) {
        case Type::Bool: return v.i != 0 ? "true" : "false";
        case Type::Integer: return std::to_string(v.i);
        // Narrowed back to float first, so a stored 0.1f reads "0.1" and not the longer digits of
        // its double form.
        case Type::Float: return shortest(static_cast<float>(v.d));
        case Type::Double: return shortest(v.d);
        case Type::String: return v.s;
    }
    return defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    std::lock_guard lock(_mutex);
    Value v;
    v.i = value ? 1 : 0;
    write(key, Type::Bool, v);
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    std::lock_guard lock(_mutex);
    Value v;
    v.i = value;
    write(key, Type::Integer, v);
}

void UserDefault::setFloatForKey(const char* key, float value) {
    std::lock_guard lock(_mutex);
    Value v;
    // Widening is exact; the Float mark written with it lets getStringForKey print the short float
    // form.
    v.d = value;
    write(key, Type::Float, v);
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    std::lock_guard lock(_mutex);
    Value v;
    v.d = value;
    write(key, Type::Double, v);
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    std::lock_guard lock(_mutex);
    Value v;
    v.s = value;
    write(key, Type::String, v);
}

// Deleting a key that is not there also ends in SQLITE_DONE, so it passes without a log line.
void UserDefault::deleteValueForKey(const char* key) {
    std::lock_guard lock(_mutex);
    if (!key || !_delete) return;
    sqlite3_bind_text(_delete, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(_delete) != SQLITE_DONE) log::engine("UserDefault: delete failed: %s", sqlite3_errmsg(_db));
    sqlite3_reset(_delete);
    sqlite3_clear_bindings(_delete);
}

// Follows read, so a NULL stored under a type other than Float or Double counts as absent, just as
// the getters treat it.
bool UserDefault::hasKey(const char* key) {
    std::lock_guard lock(_mutex);
    Value v;
    return read(key, v);
}

}  // namespace engine
