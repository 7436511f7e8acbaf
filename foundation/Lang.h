#pragma once
// The language table: every user-visible text is written in English and
// looked up, when it is shown, in the language file (an ini text whose
// section "Lang" maps the English wording to the translation; names compare
// without case). No file or no entry: the English text is the answer. The
// file is opened on the first lookup that finds it and kept for the process.
//
// Also the string resources: strings.json, loaded on first use.
// Lookups may be made from any thread.
#include <QString>

class JsonNode;

// "zh_CN", "en_US"; "en" when the locale cannot be read ("C", "POSIX").
QString UserLocale();
// Sets the user locale from QLocale::system() (done on the first read).
void InitUserLocale();

// The "LangName" setting (default the user locale); set by the configuration.
QString LangName();
void SetLangName(const QString &name);
// The program's language folder; set by the configuration.
QString LangPath();
void SetLangPath(const QString &folder);
// The language file of a language name in a folder: "<name>.txt" when it
// exists, else a file of the same language ("en_GB" and "en" find
// "en_US.txt"), else the English table "en_US.txt". "C" and "POSIX" are
// English. Empty when the folder is.
QString ResolveLangFile(const QString &folder, const QString &langName);
// Full path of the language file (LangPath + LangName + ".txt"). Setting it
// closes a document that is open, so the next lookup reads the new file.
QString LangIniFilePath();
void SetLangIniFilePath(const QString &path);
// The "LangName" value of the open language file ("LangName" when missing).
QString LangDisplayName();

// The translation of a text (the key, or the text itself when the key is
// empty, in the section); the text itself on any miss.
QString GetLangText(const QString &text, const QString &section = QStringLiteral("Lang"),
                    const QString &key = QString());
QString GetLangStr(const QString &text, const QString &section = QStringLiteral("Lang"),
                   const QString &key = QString());
// The translation with every "," turned into CR LF.
QString GetLangTextLines(const QString &text, const QString &section = QStringLiteral("Lang"),
                         const QString &key = QString());
// The translation of a detail text made by filling in English templates
// ("The package \"%1\" %2." with "was refused: %1" inside): each line is
// matched against the templates of section "Lang" (placeholders %1..%9 and
// %s; the longest template first) and rebuilt from the translated template
// with its parts translated the same way. A line no template matches stays
// as it is, so a box never wraps English detail in another language's words
// where the table has them.
QString GetLangDetail(const QString &text);
// Lang(text): the translation in section "Lang".
inline QString Lang(const QString &text) { return GetLangText(text); }

// The language file names "简体中文", or the language name is zh_cn.
bool IsChineseLang();
// "English", "简体中文", "繁体中文", one per line (CR LF).
QString GetLangNames();
// "zh-cn" gives 1, "zh-tw" 2, anything else 0 (without case).
int LangCodeToIndex(const QString &code);
// Translators' aid: when set (or given by the environment variable
// VT_LANG_MISSES at the first lookup), every text that the open table does
// not hold is appended to that file once, one per line. Empty stops it.
void SetLangMissLog(const QString &path);
// Closes the language document and forgets the values above.
void ResetLang();
// The toolkit's own texts (file choosers, standard buttons) in the interface
// language, from the translations the system ships; English when it has none.
// Replaces what an earlier call installed.
void InstallToolkitTranslations();

// Path of strings.json; set by the configuration.
QString StringsJsonPath();
void SetStringsJsonPath(const QString &path);
// Loads strings.json when it exists and is not loaded yet; true when loaded.
bool LoadStringRes();
// The node at a path of strings.json ("shortcut_list"), or nullptr. The node
// belongs to the document, which lives until FreeStringRes.
JsonNode *GetStringRes(const QString &path);
void FreeStringRes();
