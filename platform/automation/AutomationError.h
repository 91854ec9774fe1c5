#pragma once
#include <QString>
#include <exception>
#include <string>

// Result codes that cross the automation interfaces (the values of the Windows HRESULTs they stand for).
namespace HResult {
constexpr qint32 Ok = 0;
constexpr qint32 False = 1;
constexpr qint32 Fail = qint32(0x80004005);
constexpr qint32 NoInterface = qint32(0x80004002);
constexpr qint32 InvalidArg = qint32(0x80070057);
constexpr qint32 OutOfMemory = qint32(0x8007000E);
constexpr qint32 CantSave = qint32(0x80030103);      // STG_E_CANTSAVE
constexpr qint32 MemberNotFound = qint32(0x80020003); // DISP_E_MEMBERNOTFOUND
constexpr qint32 UnknownName = qint32(0x80020006);    // DISP_E_UNKNOWNNAME
constexpr qint32 TypeMismatch = qint32(0x80020005);   // DISP_E_TYPEMISMATCH
constexpr qint32 BadParamCount = qint32(0x8002000E);  // DISP_E_BADPARAMCOUNT
constexpr qint32 ClassNotRegistered = qint32(0x80040154);
} // namespace HResult

// A failed automation call: the error number, the source (usually the failing class's ProgID) and the
// description shown to users and scripts. Automation classes throw it; late-bound callers catch it.
class AutomationError : public std::exception
{
public:
    AutomationError() = default;
    AutomationError(QString description, QString source = {}, qint32 number = HResult::Fail);

    // The in-process libraries' form "C<class>:<member> - <reason>", cut to 255 characters.
    static AutomationError member(const QString& className, const QString& member, const QString& reason,
                                  const QString& source, qint32 number = HResult::Fail);

    qint32 number() const { return m_number; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    qint32 m_number = HResult::Fail;
    QString m_source;
    QString m_description;
    std::string m_utf8;
};
