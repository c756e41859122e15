// Run-time class records of the world's classes: a name and a base, so that code which
// only holds an NbEntity or an NbProperty can ask which class it is (the editor windows,
// entity copy and several natives do) and the class names read the same everywhere.
#pragma once

class NbClassInfo {
public:
    constexpr NbClassInfo(const char* name, const NbClassInfo* base)
        : Name(name)
        , Base(base)
    {
    }
    NbClassInfo(const NbClassInfo&) = delete;
    NbClassInfo& operator=(const NbClassInfo&) = delete;

    const char* GetClassName() const { return Name; }
    const NbClassInfo* GetBaseClass() const { return Base; }

    // True when this record is `other` or derives from it.
    bool IsKindOf(const NbClassInfo& other) const
    {
        for (const NbClassInfo* info = this; info != nullptr; info = info->Base)
            if (info == &other)
                return true;
        return false;
    }

private:
    const char* Name;
    const NbClassInfo* Base;
};
