/*
 * The binary contract between a node module and its host.
 *
 * Plain C records and C function pointers only: the module, the stand-in host
 * and any other host are built separately and meet only through these
 * layouts. Every callback uses the platform's default C calling convention.
 */
#ifndef KAVRIX_HOST_API_H
#define KAVRIX_HOST_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles owned by the host; null means "none". */
typedef void* KxNodeID;
typedef void* KxInputID;
typedef void* KxOutputID;
typedef void* KxValueHandle;
typedef void* KxPanelID;
/* The module's own per-node record, handed to the host by create. */
typedef void* KxInstance;

/* Data type codes of inputs, outputs and values. */
enum {
  KX_TYPE_COLOR = 1,   /* three doubles */
  KX_TYPE_SCALAR = 2,  /* one double */
  KX_TYPE_VECTOR = 3,  /* three doubles */
  KX_TYPE_INTEGER = 4  /* one 32-bit signed integer */
};

/* ---- What the module exports ---------------------------------------- */

enum {
  KX_MODULE_SYNC = 0x04121994u,
  KX_MODULE_VERSION = 3u,
  KX_MODULE_MACHINE = 0x300u
};

/* Global function: services by name; useMode is always 0. */
typedef void* (*KxGlobalFunc)(const char* serviceName, int32_t useMode);

/* Activation entry of both server classes. */
typedef int32_t (*KxActivateFunc)(int32_t version, KxGlobalFunc global, void* local,
                                  void* serverData);

typedef struct KxTag {
  const char* text;
  uint32_t code;
} KxTag; /* 16 bytes on 64-bit targets */

typedef struct KxServerRecord {
  const char* className;
  const char* serverName;
  KxActivateFunc activate;
  const KxTag* tags;
} KxServerRecord; /* 32 bytes */

typedef struct KxModuleDescriptor {
  uint32_t sync;
  uint32_t version;
  uint32_t machine;
  uint32_t reserved;
  void* (*startup)(void);
  void (*shutdown)(void* startupValue);
  const KxServerRecord* servers;
} KxModuleDescriptor; /* 40 bytes */

enum {
  KX_TAG_USER_NAME = 0x0u,
  KX_TAG_GROUP = 0x70000u,
  KX_TAG_ALL = 0x80000u
};

/* ---- Records the host hands to "NodeHandler" activation -------------- */

typedef struct KxBlockEntry {
  uint32_t id;
  const char* token;
} KxBlockEntry; /* 16 bytes */

typedef struct KxLoadState {
  void* data;
  uint32_t (*findBlock)(void* data, const KxBlockEntry* table);
  int32_t (*readFloats)(void* data, float* buffer, int32_t count);
  int32_t (*readInts)(void* data, int32_t* buffer, int32_t count);
  void (*endBlock)(void* data);
} KxLoadState;

typedef struct KxSaveState {
  void* data;
  void (*beginBlock)(void* data, const KxBlockEntry* entry, int32_t leaf);
  void (*writeFloats)(void* data, const float* buffer, int32_t count);
  void (*writeInts)(void* data, const int32_t* buffer, int32_t count);
  void (*endBlock)(void* data);
} KxSaveState;

typedef KxInstance (*KxCreateFunc)(void* priv, KxNodeID node, const char** errorSlot);
typedef void (*KxDestroyFunc)(KxInstance inst);
typedef const char* (*KxCopyFunc)(KxInstance to, KxInstance from);
typedef const char* (*KxLoadFunc)(KxInstance inst, const KxLoadState* state);
typedef const char* (*KxSaveFunc)(KxInstance inst, const KxSaveState* state);
typedef const char* (*KxDescribeFunc)(KxInstance inst);

typedef struct KxInstanceFuncs {
  void* priv;
  KxCreateFunc create;
  KxDestroyFunc destroy;
  KxCopyFunc copy;
  KxLoadFunc load;
  KxSaveFunc save;
  KxDescribeFunc describe;
} KxInstanceFuncs;

typedef const char* (*KxRenderInitFunc)(KxInstance inst, int32_t mode);
typedef void (*KxRenderCleanupFunc)(KxInstance inst);
typedef const char* (*KxNewTimeFunc)(KxInstance inst, int32_t frame, double time);

typedef struct KxRenderFuncs {
  KxRenderInitFunc init;
  KxRenderCleanupFunc cleanup;
  KxNewTimeFunc newTime;
} KxRenderFuncs;

typedef void (*KxEvaluateFunc)(KxInstance inst, void* nodalAccess, KxOutputID requested,
                               KxValueHandle value);
typedef void (*KxPreviewFunc)(KxInstance inst, int32_t width, int32_t height);
typedef uint32_t (*KxFlagsFunc)(KxInstance inst);

/* The node-handler record; slots 0 to 2 point at records of the host. */
typedef struct KxNodeHandler {
  KxInstanceFuncs* inst;
  void* item;
  KxRenderFuncs* rend;
  KxEvaluateFunc evaluate;
  KxPreviewFunc customPreview;
  KxFlagsFunc flags;
} KxNodeHandler;

/* The "NodeInterface" record. */
typedef struct KxNodeInterface {
  KxInstance inst;
  KxPanelID panel;
  void* options;
  void* command;
} KxNodeInterface;

/* ---- Services, by name ------------------------------------------------ */

#define KX_SERVICE_NODE_FUNCS "NodeFuncs 2"
#define KX_SERVICE_INPUT_FUNCS "NodeInputFuncs 5"
#define KX_SERVICE_OUTPUT_FUNCS "NodeOutputFuncs 4"
#define KX_SERVICE_INSTANCE_UPDATE "Instance Update"
#define KX_SERVICE_SCENE_INFO_11 "LW Scene Info 11"
#define KX_SERVICE_SCENE_INFO_4 "LW Scene Info 4"
#define KX_SERVICE_TIME_INFO "LW Time Info"
#define KX_SERVICE_TEXTURE_FUNCS "Texture Functions 3"
#define KX_SERVICE_DRAW_FUNCS "NodeDrawFuncs"
#define KX_SERVICE_XPANEL "LWXPanel"
#define KX_SERVICE_SYSTEM_ID "System ID"

/* "System ID" bit that says the scene and time services are not offered. */
#define KX_SYSTEM_ID_NO_SCENE 0x10000000u

typedef struct KxNodeFuncs {
  void (*nodeColor)(KxNodeID node, const int32_t rgb[3]);
  void (*previewMode)(KxNodeID node, int32_t mode);
} KxNodeFuncs;

typedef int32_t (*KxInputEventFunc)(KxInstance inst, KxInputID input, int32_t event,
                                    int32_t type);

typedef struct KxInputFuncs {
  KxInputID (*create)(KxNodeID node, int32_t type, const char* name, KxInputEventFunc event);
  int32_t (*evaluate)(KxInputID input, void* nodalAccess, void* destination);
  int32_t (*connected)(KxInputID input);
} KxInputFuncs;

typedef struct KxOutputFuncs {
  KxOutputID (*create)(KxNodeID node, int32_t type, const char* name);
  void (*setValue)(KxValueHandle value, const void* data);
} KxOutputFuncs;

typedef int32_t (*KxInstanceUpdateFunc)(const char* className, KxInstance inst);

typedef struct KxSceneInfo {
  double framesPerSecond;
} KxSceneInfo;

typedef struct KxTimeInfo {
  double time;
  int32_t frame;
} KxTimeInfo;

typedef struct KxTextureFuncs {
  double (*noise)(const double point[3]);
} KxTextureFuncs;

typedef struct KxDrawFuncs {
  void (*drawBox)(KxNodeID node, uint32_t colour, int32_t x, int32_t y, int32_t width,
                  int32_t height);
  void (*drawLine)(KxNodeID node, uint32_t colour, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2);
  void (*drawText)(KxNodeID node, const char* text, uint32_t colour, int32_t x, int32_t y);
} KxDrawFuncs;

/* Panel control and data description entries; tables end with id 0. */
typedef struct KxPanelControl {
  uint32_t id;
  const char* text;
  const char* kind;
} KxPanelControl;

typedef KxPanelControl KxPanelData;

typedef void* (*KxPanelGetFunc)(KxInstance inst, uint32_t id);
typedef int32_t (*KxPanelSetFunc)(KxInstance inst, uint32_t id, void* value);
typedef void (*KxPanelChangedFunc)(KxPanelID panel, uint32_t controlId, uint32_t valueId,
                                   int32_t event);

typedef struct KxPanelFuncs {
  KxPanelID (*create)(int32_t kind, const KxPanelControl* controls);
  void (*describe)(KxPanelID panel, const KxPanelData* data, KxPanelGetFunc get,
                   KxPanelSetFunc set);
  void (*hint)(KxPanelID panel, uint32_t id, const uintptr_t* hints);
  void (*bindInstance)(KxPanelID panel, KxInstance inst);
  void (*setData)(KxPanelID panel, uint32_t id, void* data);
  void* (*getData)(KxPanelID panel, uint32_t id);
  void (*refresh)(KxPanelID panel, KxInputID input, int32_t event, int32_t type);
  void (*destroy)(KxPanelID panel);
} KxPanelFuncs;

/* Hint tags, passed to the panel service unchanged. */
#define KX_HINT_CHANGE_NOTIFY 0x3d000f01u  /* callback */
#define KX_HINT_INPUT_DEFAULT 0x3d014202u  /* control id, 1 */
#define KX_HINT_CHOICE_ITEMS 0x3d014503u   /* control id, item list, 0 */
#define KX_HINT_SIDE_BY_SIDE 0x3d021280u   /* control ids..., 0 */
#define KX_HINT_GROUP_END 0x3d021481u      /* control ids..., 0 */
#define KX_HINT_NO_EFFECT 0x3d000e01u      /* control id */

/* Nodal access: opaque per-sample record; a host accepts 1024 zero bytes. */
#define KX_NODAL_ACCESS_SIZE 1024

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KAVRIX_HOST_API_H */
