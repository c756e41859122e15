// The animated entity: an entity whose picture comes from an animation library. It plays
// one sequence at a time, chosen by "prefix action direction", steps through its frames as
// the game loop hands it time, moves by the frames' movement through a sub-pixel shift,
// collides, and tells the scripts when it is blocked, touches something or ends a pass.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "world/anim_library.h"
#include "world/entity.h"

class wxInputStream;

class NbAnimateEntity : public NbEntity {
public:
    static const NbClassInfo ClassInfo;

    NbAnimateEntity();
    // Constructs as the plain constructor does, then copies `source` (CopyFrom).
    NbAnimateEntity(const NbAnimateEntity& source);
    ~NbAnimateEntity() override;

    const NbClassInfo& GetClassInfo() const override { return ClassInfo; }

    // The timer values only: the game loop ticks the entity while the interval is not 0.
    // Start also rewinds the sequence (frame 0, time 0, forwards); the frame shown and the
    // shift stay.
    bool Start(int32_t milliseconds = -1, bool oneShot = false) override;
    void Stop() override;

    // One step of the game loop: animation, movement, collisions and their events.
    void Tick(float elapsedSeconds) override;
    // The entity record, then the library file name (normalised in the entity itself),
    // prefix, action, direction and sequence name.
    void SaveToStream(NbStreamWriter& writer) override;
    // Reads the record, then attaches the library and sets the sequence it names.
    [[nodiscard]] bool LoadFromStream(NbStreamReader& reader) override;
    // The integer position plus the shift, summed as single floats, truncated toward zero.
    int32_t GetPosX() const override;
    int32_t GetPosY() const override;
    // Set the integer position and drop that axis's shift.
    void SetPosX(int32_t value) override;
    void SetPosY(int32_t value) override;
    // While a sequence is set, the shown frame's values; otherwise the entity's own.
    float GetRotate() const override;
    float GetScaleX() const override;
    float GetScaleY() const override;
    bool GetFlipX() const override;
    bool GetFlipY() const override;
    // Copies the base, then (from an animated source) the library, the three words, the
    // sequence and the animation interval, attaching the library and its sequence.
    void CopyFrom(const NbEntity& source) override;

    virtual float GetShiftX() const { return ShiftX; }
    virtual float GetShiftY() const { return ShiftY; }
    virtual void SetShiftX(float value) { ShiftX = value; }
    virtual void SetShiftY(float value) { ShiftY = value; }
    // Plays the sequence stored under the name (lower-cased); false when there is no
    // library or no such sequence (or one without frames), leaving the sequence as it was.
    // A new sequence folds the whole part of the shift into the position, shows its first
    // frame and starts playing (20 ms, not one-shot). A filed entity is refiled around the
    // change of picture and position.
    virtual bool SetSequence(const std::string& name);
    // The sequence SetSequence would play for the name (lower-cased), changing nothing:
    // null when there is no library, no such sequence or one without frames.
    const NbAnimSequence* FindPlayableSequence(const std::string& name) const;

    // Attaches the library of that file through the cache, reading it when the cache does
    // not hold it; a file that cannot be opened changes nothing.
    void SetAnimLibrary(const std::string& fileName, bool reload);
    // Attaches the cached library of that name, or makes one from `stream` (none: an empty
    // library) and caches it. Another library than the current one clears the sequence.
    void AttachAnimLibrary(wxInputStream* stream, const std::string& fileName, bool reload);

    // "prefix action direction", as held (not lower-cased).
    std::string GetSequenceName() const;
    // Set one word, then play the sequence the three words name.
    bool ChangePrefix(const std::string& prefix);
    bool ChangeAction(const std::string& action);
    bool ChangeDirection(const std::string& direction);
    // Prefix, action and direction := the first three words of `name`, split at blanks
    // with empty words skipped; a missing word is empty, words after the third are ignored.
    // The sequence is left as it is.
    void SetSequenceWords(const std::string& name);
    std::string GetAnimPrefixName() const { return Prefix; }
    std::string GetAnimAction() const { return Action; }
    std::string GetAnimDirection() const { return Direction; }

    // Shows a frame: keeps a copy and takes its image and mask (with their ids).
    void SetCurrentFrame(const NbAnimFrame& frame);
    // Steps the current sequence by `elapsedSeconds`; true when the frame or the shift
    // changed. Fires the end-of-sequence event at the end of every pass.
    bool AdvanceAnimation(float elapsedSeconds);

    // Shared with the cache; null when none is attached.
    std::shared_ptr<NbAnimLibrary> Library;
    // In Library; null while no sequence plays.
    const NbAnimSequence* CurrentSequence = nullptr;
    NbAnimFrame CurrentFrame;
    std::string LibraryFileName;
    std::string Prefix;
    std::string Action;
    // An action word for the editing windows; set from the action when a record is read.
    std::string IdleAction;
    std::string Direction;
    uint32_t FrameIndex = 0;
    float SequenceTime = 0.0f;
    // 1 forwards, -1 backwards (ping-pong sequences).
    int32_t PingPongDirection = 1;
    // The name last asked of SetSequence, lower case.
    std::string SequenceName;
    // The part (0 to 1) of the current frame's move already added to the shift.
    float PartialMove = 0.0f;
    float ShiftX = 0.0f;
    float ShiftY = 0.0f;
    // Milliseconds, as recorded by Start; 0 after Stop.
    int32_t AnimationInterval = 0;

protected:
    // SetSequence, folding the shift into the position or leaving both as they are.
    bool PlaySequence(const std::string& name, bool foldShift);

private:
    void TakeBackPartialMove();
    void AddMove(const NbAnimFrame& frame, float part);
    void EndPass();
    bool AdvanceForwards(bool pingPong);
    bool AdvanceBackwards();
};
