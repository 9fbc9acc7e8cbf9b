#pragma once
// The program's one print job: a page of one to six printed objects, each a
// picture with a title, a date line, named text fields and a comment. This
// is the object's model as the image printing fills it; its preview window
// comes with the printing subsystem.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QPicture>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QRect;

// Called after an object's picture was drawn: the object index, the painter,
// where the picture went, and the object's user data.
using TOnAfterDrawObj = void (*)(int32_t ObjNum, QPainter *Canvas, const QRect &DrawRect, void *UserData);

class TPrintObject {
public:
    static constexpr int32_t MaxObjects = 6;
    TPrintObject();

    // Inserts a user field before the comments field; its index.
    int32_t AddField(const QString &FieldName, int32_t nGroup);
    // The first field of that name in any letter case, or -1.
    int32_t GetFieldIndex(const QString &FieldName) const;
    bool GetFieldChecked(int32_t Index) const;
    void SetFieldChecked(int32_t Index, bool Value);
    QString GetFieldName(int32_t Index) const;
    QFont GetFieldFont(int32_t Index) const;
    int32_t FieldsNum() const { return FFieldsNum; }
    // The two columns of checked user fields (first ceil(k/2) left).
    const std::array<std::vector<int32_t>, 2> &Groups() const { return FGroup; }

    // Per object (0..5); other indexes change nothing or give empty values.
    void SetTitle(int32_t Index, const QString &Value);
    QString GetTitle(int32_t Index) const;
    void SetDateTime(int32_t Index, const QString &Value);
    QString GetDateTime(int32_t Index) const;
    void SetField(int32_t ObjIndex, int32_t FieldIndex, const QString &Value);
    QString GetField(int32_t ObjIndex, int32_t FieldIndex) const;
    void SetComment(int32_t ObjIndex, const QString &Value);
    QString GetComment(int32_t ObjIndex) const;
    void SetUserData(int32_t Index, void *Value);
    void *GetUserData(int32_t Index) const;
    // Copies the picture; a null one is ignored.
    void SetPrintObj(int32_t Index, const QPicture *Picture);
    const QPicture *GetPrintObj(int32_t Index) const;

    // The next ObjNum assignment takes effect even when unchanged.
    void Prepare() { FPreparedOnly = true; }
    int32_t ObjNum() const { return FObjNum; }
    // Clamped to 1..6.
    void SetObjNum(int32_t Value);
    TOnAfterDrawObj OnAfterDrawObj = nullptr;

    // The size in pixels an object is drawn for; 0 until the preview sets
    // it (the object's own size is taken then).
    int32_t GetPreviewWidth() const { return FPreviewWidth; }
    int32_t GetPreviewHeight() const { return FPreviewHeight; }
    void SetPreviewSize(int32_t Width, int32_t Height)
    {
        FPreviewWidth = Width;
        FPreviewHeight = Height;
    }

    // Shows the page; the preview is visible until HidePreview.
    void ShowPreview(bool Modal);
    void HidePreview();
    bool Visible() const { return FVisible; }

private:
    void BuildFieldGroups();

    int32_t FFieldsNum = 3;
    std::vector<QString> FFieldName;
    std::vector<bool> FFieldChecked;
    std::vector<QFont> FFieldFont;
    std::array<std::vector<QString>, MaxObjects> FField;
    std::array<std::vector<int32_t>, 2> FGroup;
    std::array<QString, MaxObjects> FTitles;
    std::array<QString, MaxObjects> FDateTimes;
    std::array<QString, MaxObjects> FComments;
    std::array<void *, MaxObjects> FUserData{};
    std::array<QPicture, MaxObjects> FObject;
    int32_t FObjNum = 1;
    bool FPreparedOnly = false;
    bool FVisible = false;
    int32_t FPreviewWidth = 0;
    int32_t FPreviewHeight = 0;
};

// The program's print object; null until the program creates it.
extern std::unique_ptr<TPrintObject> PrintObject;
