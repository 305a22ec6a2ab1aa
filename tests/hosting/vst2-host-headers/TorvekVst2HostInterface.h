#pragma once

// JUCE's VST 2 host code sizes two structures as the original interface did: a speaker
// arrangement with eight speakers inline and pin properties with 48 reserved bytes. The
// free fst re-declaration leaves the speaker array open and drops the reserved bytes, so
// JUCE would write past both. Rename fst's two declarations and give the host the sizes it
// expects; everything else comes from fst unchanged.
#define FST2VST 1
#define VstSpeakerArrangement TorvekFstOpenSpeakerArrangement
#define VstPinProperties TorvekFstShortPinProperties
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement
#undef VstPinProperties

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
};
