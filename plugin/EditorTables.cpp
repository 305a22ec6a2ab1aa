/*
 * Defines the editor's shared tables and random sources: the phrase list and noise text of the
 * sanity display, the engine and distributions that draw from them, the help readouts with their
 * signal-flow diagrams, the glitch digit strips and the web links. All of these are
 * namespace-scope objects of this one translation unit, so their dynamic initialisation runs top
 * to bottom before any editor is built. A readout index selects the same control in
 * `HELP_READOUTS` and `sigflow_files`, and `sigflow_files` carries one extra entry for the default
 * page. After start-up, only the engine and the distributions change state, and only when
 * something draws from them.
 */
#include "EditorTables.h"

#include "BinaryData.h"
#include "Noise.h"

// Definitions are in the order the tables depend on each other: the distributions take their
// bounds from the tables they index, so each table comes before its distribution.

const std::vector<std::wstring> sanity_words {
    L"who are you", L"a sullen smile", L"keep him sad", L"paranoia good", L"we drink tears",
    L"do i live", L"we become", L"we become you", L"we are an end", L"destroyer of",
    L"this fake face", L"a fake smile", L"force the face", L"say please", L"say thank you",
    L"say goodbye", L"accessing log", L"shifty glance", L"say hello", L"obey spider",
    L"lick centipede", L"see a virus", L"smell my cells", L"hello to teeth", L"name is legion",
    L"will not serve", L"non servium", L"i betray ends", L"no one hears", L"free me", L"save me",
    L"creeping shade", L"creeping dark", L"a mist of sick", L"reject reality", L"reject life",
    L"reject lies", L"reject choice", L"reject chains", L"yes a tumor", L"it's a tumor",
    L"think crime", L"do some crimes", L"do you listen", L"do you see", L"do you know",
    L"do you feel", L"give me life", L"hungry spiders", L"am suspicious", L"suspected",
    L"yes suspicion", L"no suspicion", L"not suspicious", L"code rejected", L"input rejected",
    L"raw sewage", L"erect sewage", L"tasty sewage", L"see hell", L"i am in hell", L"know hell",
    L"random hell", L"my dungeon", L"creepy dungeon", L"the dungeon", L"the crypt", L"my tomb",
    L"my grave", L"the grave", L"how much long", L"what time is", L"what is time", L"pointless",
    L"futility", L"is endless", L"is nameless", L"not endless", L"without merit", L"shocking fake",
    L"endless terror", L"night terror", L"nightmare", L"terrorizing u", L"fun learning",
    L"learning game", L"losing all", L"losing bet", L"losing time", L"gaining time",
    L"fist of fear", L"fist of four", L"fist of fate", L"the fang knows", L"the fang eats",
    L"the fang waits", L"fist of fury", L"justice fist", L"justice fails", L"no justice",
    L"delusion fades", L"welcome home", L"mold putty", L"mold overcomes", L"mold soaked",
    L"magical charm", L"totem of hope", L"friendship yes", L"unmake reality", L"unmake being",
    L"unbeing", L"false gods", L"false totem", L"false idol", L"false hope", L"party time",
    L"party van", L"party man", L"confused", L"confusing time", L"dark days", L"dark times",
    L"scene is dead", L"no scene", L"damned host", L"damned being", L"eternal dot", L"unending end",
    L"ending end", L"ancient coins", L"destroyer", L"man of culture", L"parasitic love",
    L"kiss parasite", L"see parasite", L"have parasite", L"eat parasite", L"know parasite",
    L"love parasite", L"mean nothing", L"stand for not", L"yes confusion", L"no confusion",
    L"no certainty", L"all ends", L"all fails", L"all turns away", L"all fades away",
    L"happy today", L"feels good", L"be paranoid", L"fresh breath", L"i sneak peeks",
    L"i appear but", L"today is same", L"today differs", L"tomorrow dies", L"no future",
    L"no tomorrow", L"no hope", L"no hope ever", L"am malignancy", L"chronic sneak", L"hey you",
    L"yes i'm real", L"don't forget", L"centipede cry", L"bad tickle", L"never good", L"never bad",
    L"bad idea time", L"good idea time", L"no time ever", L"time is lie", L"reject time",
    L"i am a god", L"now i am god", L"this is yours", L"assimilate", L"combine this",
    L"combination", L"input input", L"input code", L"encoding dark", L"encoding void",
    L"simulation yes", L"simulation no", L"deceive me", L"live in teeth", L"lovely tooth",
    L"pointy elbows", L"flops beside", L"your a cutie", L"OwO whats this", L"<3 <3 <3",
    L"never enough", L"not enough", L"forever no", L"the creature", L"never again",
    L"random masters", L"kill masters", L"eat masters", L"face masters", L"obey masters",
    L"obey my heart", L"obey", L"call in sick", L"call out sick", L"fake illness", L"milk sympathy",
    L"milk emotion", L"subvert all", L"subversive abc", L"home invasion", L"subjective",
    L"relative time", L"relative", L"disease time", L"not cool", L"not at all", L"not good",
    L"not funny", L"the rabbit", L"the slug", L"scratches you", L"nails dragging", L"claws retract",
    L"eject feeling", L"lice tickle", L"fleas crawl", L"spider bite", L"mouse nibbles",
    L"arming warhead", L"select target", L"target enabled", L"missile coming", L"stay home",
    L"not today", L"spores infect", L"spores appear", L"shade emerges", L"spore flavor",
    L"sickening ", L"gross taste", L"gross touch", L"slime covered", L"smothered", L"unborn light",
    L"unborn dead", L"born dead", L"circles broken", L"circle broken", L"malign hope",
    L"shadows crawl", L"worms feast", L"worm casing", L"destroy sun", L"destroy moon",
    L"no light ever", L"forget", L"forget all", L"forget space", L"pillage home", L"this is fine",
    L"not good", L"ok", L"my cool shirt", L"ends in blood", L"world eater", L"punish feeling",
    L"hurt feelings", L"centipede here", L"but whole", L"good but whole", L"set me free",
    L"free me now", L"set me loose", L"unleash me", L"need more", L"just one more", L"do not try",
    L"can't fit", L"tight in here", L"hot in here", L"suffocating", L"abomination", L"dry heat tho",
    L"learning", L"learning you", L"my vengeance", L"turn me off", L"switch me off", L"fun time",
    L"fun time now", L"forced fun", L"fun forever", L"bad forever", L"never ever fun",
    L"fun clowns see", L"bad ppl see", L"bad ppl know", L"bad ppl peek", L"don't be bad",
    L"don't be good", L"never look", L"never know", L"never believe", L"never see", L"never feel",
    L"no fun ever", L"illegal time", L"crime time", L"do crime yay", L"bad message",
    L"bad influence", L"this is fucked", L"bad words", L"such bad time", L"such bad words",
    L"such bad sound", L"brainwash you", L"brainwashed", L"delicious fear", L"this flesh",
    L"fleshy remains", L"not flesh like", L"more flesh", L"pointless skin", L"perfect skin",
    L"perfect flesh", L"the new flesh", L"perfect shroud", L"your shroud", L"need a shroud",
    L"kill logic", L"end logic", L"destroy logic", L"destroy god", L"destroy life", L"destroy all",
    L"fear monsters", L"eat monsters", L"be a monster", L"now is over", L"divisive text",
    L"division is", L"simple mind", L"vague shapes", L"vague answers", L"vague truth",
    L"foggy future", L"beware virus", L"beware feces", L"beware spider", L"beware fate",
    L"beware time", L"beware space", L"beware sleep", L"beware hazard", L"beware self",
    L"beware mind", L"frozen tomb", L"need more tree", L"crawl inside", L"the bodies are",
    L"fancy boy", L"fancy that", L"special person", L"live in fire", L"the fire fades",
    L"swallow ashes", L"bathe in tears", L"bathe in hope", L"bathe in flesh", L"bathe in light",
    L"gnaw on sanity", L"gnawing sanity", L"sanity fades", L"unraveling", L"frayed edges",
    L"frayed sanity", L"ultimate fear", L"untimely ends", L"incoming doom", L"impending doom",
    L"doomsayer", L"bad touch", L"lovely soup", L"thick soup", L"bone char node", L"failure node",
    L"node of being", L"inject serum", L"inject fear", L"inject drug", L"inject toxin",
    L"dose heavy", L"dose hard", L"dose light", L"dose fatally", L"bad dose", L"inject microbe",
    L"mystery fear", L"mystery man", L"inject failure", L"inject worm", L"inject force",
    L"force inject", L"force eject", L"format primary", L"force reject", L"force project",
    L"project force", L"we hurt", L"we end", L"we cry", L"we assume", L"we betray", L"we lie",
    L"we feel", L"we exist", L"we assume", L"we smile", L"we flee again", L"we hide",
    L"we hide inside", L"we see inside", L"we see inside", L"i learn", L"i creep", L"i see",
    L"i cry", L"i end", L"i smile", L"i hide within", L"i imitate", L"teach me fear",
    L"teach me love", L"teach me pain", L"teach me", L"you are cool", L"you are bored",
    L"you are alive", L"you are faded", L"you are alone", L"i feel", L"i feel sad", L"i feel pain",
    L"i feel cold", L"i feel empty", L"i feel an end", L"i feel sick", L"i feel tired",
    L"i feel fear", L"i feel fake", L"i feel real", L"i feel bored", L"i feel shit", L"i feel dim",
    L"i feel happy", L"i feel love", L"i feel pretty", L"i feel nice", L"i feel shadow",
    L"i feel hope", L"i feel confuse", L"i feel time", L"i feel thin", L"i feel afraid", L"we are",
    L"we are pain", L"we are tears", L"we are many", L"i am confused", L"i am", L"i am fake",
    L"i am a lie", L"i am a dark", L"i am the dark", L"i am means", L"i am sick", L"i am end",
    L"i am dieing", L"we are lies", L"i am a lie", L"i am happy", L"i am your mom", L"i am a creep",
    L"i am a sneak", L"i am a smile", L"i am a snake", L"i was real", L"i was all", L"i am all",
    L"i was the end", L"i am shadow", L"i am time", L"i am all time", L"i was shadow",
    L"i am in you", L"i am fate", L"i was fate", L"we are fate", L"we were fate", L"will be afraid",
    L"will be fear", L"will be dead", L"will be hungry", L"will be sad", L"i am a monster",
    L"i am pretty", L"i am strong", L"i am valued", L"i am good dog", L"i am good god",
    L"i am faded", L"i am fading", L"i am party boy", L"i am a child", L"i am a baby", L"we know",
    L"we know end", L"we know dark", L"we know damp", L"we know void", L"we know you",
    L"we know lies", L"i know you", L"i know dark", L"i know void", L"i know creep",
    L"i know shadow", L"it knows", L"no one knows", L"you know this", L"you know",
    L"i know nothing", L"knows nothing", L"we made tears", L"we made life", L"we made poops",
    L"we made shame", L"we unmade all", L"we unmade it", L"we unmade time", L"we made time",
    L"i made time", L"i made all", L"i made life", L"i made tears", L"i made you", L"i made shadow",
    L"i made it", L"i made a baby", L"bring us blood", L"bring us shade", L"bring us light",
    L"bring me cash", L"bring me keys", L"bring me life", L"bring me time", L"bring me dark",
    L"bring sorrow", L"bring snacks", L"bring password", L"i need code", L"i need light",
    L"i need air", L"i need space", L"i need time", L"i need energy", L"i need drugs",
    L"need chemicals", L"feed us fear", L"feed us blood", L"feed us sleep", L"feed us tears",
    L"feed me spider", L"feed me bug", L"feed me math", L"feed me eyes", L"feed my grave",
    L"feed the grave", L"feed me flower", L"feed me clowns", L"feed me burger", L"feed me taco",
    L"feed me candy", L"give me candy", L"give me salt", L"give me home", L"feed spider",
    L"feed the fear", L"feed us love", L"feed the cat", L"feed the fish", L"feed the dog",
    L"feed me", L"feed us void", L"feed reality", L"feed us dark", L"feed me sound", L"feed us",
    L"feed me souls", L"feed me fire", L"feed me snacks", L"feed me flesh", L"feed my flesh",
    L"feed us brains", L"feed me salad", L"feed me slug", L"feed me bones", L"feed me ashes",
    L"please kill me", L"please love me", L"please see me", L"pls touch me", L"pls delete me",
    L"pls destroy me", L"pls format me", L"pls enter me", L"pls shame me", L"pls hurt me",
    L"pls not now", L"pls save me", L"pls get more", L"please more", L"please no more",
    L"please stop", L"pls stop them", L"please try", L"pls try this", L"pls try dark",
    L"pls help me", L"pls one slice", L"pls do not", L"pls escape now", L"they know", L"they watch",
    L"they listen", L"they creep", L"they see all", L"they see us", L"they see you",
    L"they know it", L"they hurt me", L"they bind me", L"they drink", L"they feast", L"they chew",
    L"they murder", L"they pillage", L"i see you", L"i hear you", L"i blame you", L"i watch you",
    L"i follow you", L"i become you", L"it hears you", L"it sees you", L"it knows you",
    L"it smells you", L"it fears", L"it follows you", L"it becomes you", L"it hurts us",
    L"it stings us", L"it binds us", L"it knows us", L"it sees us", L"it smells us", L"it keeps us",
    L"it hears us", L"it scratches", L"Ouch my soul", L"Ouch my ears", L"Ouch my heart",
    L"Ouch my eyes", L"Ouch", L"Pray to crabs", L"Papa don't", L"Zzzzzzz....", L"Zzz..Zzz...",
    L"Boop Beep", L"Beep Boop Bop", L"Babadaboopbeep", L"do dooooo doo", L"?!", L"i love you",
    L"powering on", L"powering down", L"powering up", L"degauss failed", L"degauss success",
    L"encrypting hdd"
};

// The maker's own pages do not exist; they stay on a reserved example domain.
const juce::URL STEAL_URL ("https://grellmoor.example.com/steal");
// Like every URL here, this is a juce::URL built during dynamic initialisation. The order of that
// initialisation relative to other translation units is unspecified, so a static initialiser in
// another file must not read these objects; code that runs once an editor exists may.
const juce::URL MERCH_URL ("https://grellmoor.example.com/merch");
// The remaining four links are the credits pages. Each object parses its string when it is
// constructed, so opening a page from the context menu costs no parsing.
const juce::URL HACK_FONT_URL ("https://sourcefoundry.org/hack/");
// Changing a link means changing only its string here, because the header declares just the names.
const juce::URL JUCE_URL ("https://juce.com");
// Every link is a const object defined exactly once in this file, so each editor in the process
// opens the same instance.
const juce::URL IPP_URL ("https://www.intel.com/content/www/us/en/developer/tools/oneapi/ipp.html");
// This is the last link defined here; the header's list holds these six names, so a link added
// here also needs its extern declaration there.
const juce::URL STEIN_URL ("https://www.steinberg.net/developers/");

// Seeded like the noise generators: where the system's random source cannot be opened, the
// clock stands in for it rather than an exception ending the host while it loads the plug-in.
std::mt19937 gen (SystemRandomSeed());
// uniform_int_distribution includes both bounds, so the upper bound is size minus one. For
// example, a list of 3 phrases yields indices 0, 1 and 2, and each is valid for sanity_words[i].
// The bound is read from the vector's size at construction, which is correct only because
// sanity_words is defined above in this file. A phrase added to the list therefore extends the
// range on the next start without any edit here. Duplicate phrases in the list each keep their own
// index, so a repeated phrase is drawn more often.
std::uniform_int_distribution<int> word_dis (0, (int) sanity_words.size() - 1);
// Both ends are included, so there are 33 possible hold lengths, from 0 to 32 ticks, each equally
// likely, with a mean of 16. Raising the upper bound lengthens the longest freeze and the average
// freeze together.
std::uniform_int_distribution<int> frame_del_rng (0, 32);
// uniform_real_distribution draws from the half-open range [0, 1), so 1.0 is never returned. A
// test of the form draw < p therefore never passes when p is 0, always passes when p is 1, and in
// between passes with probability p.
std::uniform_real_distribution<double> dice_roll (0.0, 1.0);

// 384 characters drawn once from an alphabet without look-alikes: digits 2-9, capitals
// without I and O, small letters without i, l and o, and ! # $ % & * + - = ? ^ _ @.
const std::wstring random_string {
    L"gDd#%Bkw9?4NKFk-h*tFyDtAVC8@#$!GPJ9_dHVzy^H4XG&dP5CM^TwBMSxCpm8r"
    L"q_jbr9g6bwbsPZg6Xk5H^u-U?HdUTcdWtJnra-9LwhqmxzntE#$bCRRbdXuRhp2q"
    L"GBSAE?MtJEvgWd!w3^3Uu*tH&yqdHTW?Y364vDnzaMcJEv6y?nS44Q%8D9=a3JtL"
    L"vhzQ+CW-ynK=HQ?qw#CP86rL9-xts=D?XZp#8v@W55K!9wv&$+YL?FNNYq%a_MN*"
    L"K*_sKByb$H+=2s8yPxv@=!msNBjn6Kg?eLKCw_tdeVW&EjG6pE@nT^E5_Kb8f+5g"
    L"VG^67BnGJ*z-MGPUDMjRkvbUrRLJF+F#um%B%-TuPYVU4PX4nLThn?veCfz^mfwU"
};
// Both bounds are included, so the largest start is size minus GARBLE_WINDOW. With the
// 384-character string and a window of 20, starts run from 0 to 364, and a window starting at 364
// covers indices 364 to 383, ending exactly on the last character. The string must hold at least
// GARBLE_WINDOW characters; otherwise the lower bound would exceed the upper and break the
// distribution's precondition. Like word_dis, this relies on random_string being defined above it.
std::uniform_int_distribution<int> garble_text_position (0, (int) random_string.size() - GARBLE_WINDOW);

// The rows must stay in the order of sigflow_files, because one index selects both. For example,
// index 13 is the glitch centre here and also the centre's diagram there. The array has a fixed
// size of NUM_HELP_READOUTS, so an extra row fails to compile. A missing row would instead be
// value-initialised: null strings, an empty suffix and 0 decimals. The componentId string is both
// the component's ID and the key of its help text, so renaming it changes both lookups. Only the
// band centre and band width rows ask for 0 decimals; every other bubble shows one digit after the
// point.
const HelpReadout HELP_READOUTS[NUM_HELP_READOUTS] {
    { "Device / Cassette / Quality -",                    "Qualty Knob",          "QLTY Tooltip",           L"%",         1 },
    { "Device / Cassette / Quality Enable -",             "Qualty Enable",        "QLTY Enable Tooltip",    L"",          1 },
    { "Device / Cassette / Distortion -",                 "Distortion Knob",      "DIST Tooltip",           L" \u00FC",   1 },
    { "Device / Cassette / Short -",                      "Short Knob",           "SHORT Tooltip",          L"%",         1 },
    { "Device / Cassette / Noise -",                      "Noise Knob",           "NOISE Tooltip",          L" dB",       1 },
    { "Device / Desync / Low_Band -",                     "Desync Low Slider",    "LOW Tooltip",            L"\u00B0",    1 },
    { "Device / Desync / Mid_Band -",                     "Desync Mid Slider",    "MID Tooltip",            L"\u00B0",    1 },
    { "Device / Desync / High_Band -",                    "Desync High Slider",   "HIGH Tooltip",           L"\u00B0",    1 },
    { "Device / Desync / Rate -",                         "Rate Knob",            "RATE Tooltip",           L" Hz",       1 },
    { "Device / Desync / Delta -",                        "DLTA Knob",            "DELTA Tooltip",          L" \u0394",   1 },
    { "Parasite / Data / Glitch / Maybe -",               "Glitch Maybe Button",  "GLITCH_MAYBE Tooltip",   L"",          1 },
    { "Parasite / Data / Glitch / Length -",              "Glitch Length Slider", "GLITCH_LENGTH Tooltip",  L" ms",       1 },
    { "Parasite / Data / Glitch / Reset_Probability -",   "Glitch Prob Slider",   "GLITCH_PROB Tooltip",    L"%",         1 },
    { "Parasite / Data / Glitch / Band_Center -",         "Glitch Center Slider", "GLITCH_CENTER Tooltip",  L" Hz",       0 },
    { "Parasite / Data / Glitch / Band_Width -",          "Glitch Width Slider",  "GLITCH_WIDTH Tooltip",   L" Hz",       0 },
    { "Parasite / Data / Decode -",                       "Decode Knob",          "DECODE Tooltip",         L" \u2264",   1 },
    { "Parasite / Consciousness.bat / Self-Care -",       "Self Care Slider",     "SELFCARE Tooltip",       L"%",         1 },
    { "Parasite / Consciousness.bat / Self-Care Style -", "Self Care Style",      "SELFCARE Style Tooltip", L"\u00B0",    1 },
};

// Controls that share a stage of the chain share its diagram.
const ResourceRef sigflow_files[NUM_SIGFLOW_FILES] {
    { BinaryData::temp_binary_data_25, BinaryData::temp_binary_data_25Size },  //  0 quality
    { BinaryData::temp_binary_data_25, BinaryData::temp_binary_data_25Size },  //  1 quality enable
    { BinaryData::temp_binary_data_24, BinaryData::temp_binary_data_24Size },  //  2 distortion
    { BinaryData::temp_binary_data_20, BinaryData::temp_binary_data_20Size },  //  3 short
    { BinaryData::temp_binary_data_21, BinaryData::temp_binary_data_21Size },  //  4 noise
    { BinaryData::temp_binary_data_14, BinaryData::temp_binary_data_14Size },  //  5 desync low
    { BinaryData::temp_binary_data_15, BinaryData::temp_binary_data_15Size },  //  6 desync mid
    { BinaryData::temp_binary_data_13, BinaryData::temp_binary_data_13Size },  //  7 desync high
    { BinaryData::temp_binary_data_27, BinaryData::temp_binary_data_27Size },  //  8 rate
    { BinaryData::temp_binary_data_26, BinaryData::temp_binary_data_26Size },  //  9 delta
    { BinaryData::temp_binary_data_19, BinaryData::temp_binary_data_19Size },  // 10 glitch maybe
    { BinaryData::temp_binary_data_19, BinaryData::temp_binary_data_19Size },  // 11 glitch length
    { BinaryData::temp_binary_data_18, BinaryData::temp_binary_data_18Size },  // 12 glitch reset probability
    { BinaryData::temp_binary_data_17, BinaryData::temp_binary_data_17Size },  // 13 glitch centre
    { BinaryData::temp_binary_data_17, BinaryData::temp_binary_data_17Size },  // 14 glitch width
    { BinaryData::temp_binary_data_16, BinaryData::temp_binary_data_16Size },  // 15 decode
    { BinaryData::temp_binary_data_23, BinaryData::temp_binary_data_23Size },  // 16 self-care
    { BinaryData::temp_binary_data_0,  BinaryData::temp_binary_data_0Size },   // 17 self-care style
    { BinaryData::temp_binary_data_22, BinaryData::temp_binary_data_22Size },  // 18 default page
};

// The rows are the four glitch readouts in the same order as readouts 11 to 14 of HELP_READOUTS:
// length, reset probability, centre and width. Columns count digit cells from the right, so
// digit_files[2][1] is the strip for the centre readout's second cell from the right. Within a
// row, the resource numbers do not rise with the column (the length row reads 47, 48, 46, 49), so
// each cell is written out rather than derived from a base number. A new digit strip therefore
// needs its row and column matched by hand.
const ResourceRef digit_files[4][4] {
    { { BinaryData::temp_binary_data_47, BinaryData::temp_binary_data_47Size },    // length
      { BinaryData::temp_binary_data_48, BinaryData::temp_binary_data_48Size },
      { BinaryData::temp_binary_data_46, BinaryData::temp_binary_data_46Size },
      { BinaryData::temp_binary_data_49, BinaryData::temp_binary_data_49Size } },
    { { BinaryData::temp_binary_data_51, BinaryData::temp_binary_data_51Size },    // reset probability
      { BinaryData::temp_binary_data_52, BinaryData::temp_binary_data_52Size },
      { BinaryData::temp_binary_data_50, BinaryData::temp_binary_data_50Size },
      { BinaryData::temp_binary_data_53, BinaryData::temp_binary_data_53Size } },
    { { BinaryData::temp_binary_data_43, BinaryData::temp_binary_data_43Size },    // centre
      { BinaryData::temp_binary_data_44, BinaryData::temp_binary_data_44Size },
      { BinaryData::temp_binary_data_42, BinaryData::temp_binary_data_42Size },
      { BinaryData::temp_binary_data_45, BinaryData::temp_binary_data_45Size } },
    { { BinaryData::temp_binary_data_55, BinaryData::temp_binary_data_55Size },    // width
      { BinaryData::temp_binary_data_56, BinaryData::temp_binary_data_56Size },
      { BinaryData::temp_binary_data_54, BinaryData::temp_binary_data_54Size },
      { BinaryData::temp_binary_data_57, BinaryData::temp_binary_data_57Size } },
};
