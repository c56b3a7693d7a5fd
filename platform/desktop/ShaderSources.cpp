/*
 * Holds the GLSL for three passes: depth from the light, the lit world, and a last full-screen
 * pass that adds sky and motion blur. The lit pass reads the depth pass's result through
 * uShadowMap, and the blend pass reads the finished frame through uCurrent, where an alpha of
 * 0.999 or more skips the sky. The blend triangle needs no vertex buffer: vertex numbers 0, 1 and
 * 2 give corners (0,0), (2,0) and (0,2), in clip space (-1,-1), (3,-1) and (-1,3), which cover the
 * whole screen. Inputs and outputs pair up by name, so both stages of a pass must be built with
 * the same defines.
 */
#include "platform/desktop/ShaderSources.h"

namespace cd::shaders {

// Places each instance in the world once and reuses that position for the camera, shadow and
// projector matrices. A matrix attribute takes one location per column, so iModel fills 3 to 6 and
// iNormalMatrix 7 to 9; a new attribute has to start at 10 or later. vNormal is left unnormalized
// because interpolation would change its length anyway, and the fragment stage normalizes it.
// vShadow and vProjector go out before the division by w: the fragment stage divides them itself,
// and it needs the sign of vProjector.w to reject points behind the projector, which would
// otherwise show a mirrored picture.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per instance: the pose and the normals' matrix.
layout(location = 3) in mat4 iModel;
layout(location = 7) in mat3 iNormalMatrix;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
#if SHADOW_TAPS > 0
uniform mat4 uShadowMatrix;
out vec4 vShadow;
#endif
#if PROJECTED
uniform mat4 uProjectorMatrix;
out vec4 vProjector;
#endif
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = iNormalMatrix * aNormal;
    vUv = aUv;
#if SHADOW_TAPS > 0
    vShadow = uShadowMatrix * world;
#endif
#if PROJECTED
    vProjector = uProjectorMatrix * world;
#endif
    gl_Position = uViewProj * world;
}
)";

// Lights the surface first, then adds emission, the projected picture, fog and haze, so fog also
// covers glowing and unlit surfaces. Points outside the shadow map count as sunlit. The depth bias
// grows from 0.0008 facing the sun to 0.0033 at grazing angles, where a surface would otherwise
// shadow itself. Highlights are scaled by the sun term, so shadow dims them too. A local light of
// range 10 at distance 5 fades to 0.5, squared to 0.25; a spot cosine of -1.5 or less, which no
// angle has, means no cone. Linear fog from 50 to 250 keeps 0.75 of the colour at 100.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uEmissionScale;
uniform float uTileSize;
uniform int uUnlit;
uniform int uOpaque;
uniform float uGloss;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSkyLight;
uniform vec3 uGroundLight;
const int kMaxLights = 4;
uniform int uLightCount;
uniform vec4 uLightPosRange[kMaxLights];
uniform vec4 uLightColor[kMaxLights];
uniform vec4 uLightSpot[kMaxLights];
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform vec3 uHazeColor;
uniform vec2 uHaze;
#if SHADOW_TAPS > 0
in vec4 vShadow;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
#endif
#if PROJECTED
in vec4 vProjector;
uniform sampler2D uProjectorTex;
uniform vec4 uProjectorColor;
#endif
layout(location = 0) out vec4 fragColor;

float SunVisibility(float slope) {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) {
        return 1.0;
    }
    float bias = 0.0008 + 0.0025 * slope;
    // Each tap is itself a filtered comparison of four texels, so even one tap has soft edges.
    // Soft shadows take two taps half a texel either way along a diagonal: a wider, smoother
    // edge for one more lookup (a software renderer pays for every tap on every pixel, so
    // more taps only on the edges would cost as much as everywhere).
#if SHADOW_TAPS > 1
    float o = 0.5 * uShadowTexel;
    float lit = 0.5 * (texture(uShadowMap, vec3(p.xy + vec2(-o, o), p.z - bias)) +
                       texture(uShadowMap, vec3(p.xy + vec2(o, -o), p.z - bias)));
#else
    float lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
#endif
    return mix(1.0, lit, uShadowStrength);
#endif
}

vec3 LocalLights(vec3 n) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < kMaxLights; ++i) {
        if (i >= uLightCount) {
            break;
        }
        vec3 toLight = uLightPosRange[i].xyz - vWorld;
        float d = length(toLight);
        vec3 l = toLight / max(d, 1e-4);
        float fade = clamp(1.0 - d / uLightPosRange[i].w, 0.0, 1.0);
        float cone = 1.0;
        if (uLightSpot[i].w > -1.5) {
            float c = dot(-l, uLightSpot[i].xyz);
            cone = smoothstep(uLightSpot[i].w, uLightSpot[i].w + 0.05, c);
        }
        sum += uLightColor[i].rgb * max(dot(n, l), 0.0) * fade * fade * cone;
    }
    return sum;
}

// One exponential for both exponential modes: a software renderer works out every branch.
float FogFactor(float d) {
    if (uFogMode == 0) {
        return 1.0;
    }
    if (uFogMode == 1) {
        return clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-3), 0.0, 1.0);
    }
    float k = uFogParams.x * d;
    return exp(uFogMode == 3 ? -k * k : -k);
}

// Ground, road and sidewalk materials repeat their picture every uTileSize metres of the world,
// projected along the axis the surface faces most, whatever the size of the mesh.
vec2 SurfaceUv(vec3 n) {
    if (uTileSize <= 0.0) {
        return vUv;
    }
    vec3 a = abs(n);
    vec2 p = a.y >= a.x && a.y >= a.z ? vWorld.xz : a.x >= a.z ? vWorld.zy : vWorld.xy;
    return p / uTileSize;
}

void main() {
    vec3 n = normalize(vNormal);
    vec4 albedo = texture(uMainTex, SurfaceUv(n)) * uColor;
    vec3 colour = albedo.rgb;
    if (uUnlit == 0) {
        vec3 l = -uSunDir;
        float facing = dot(n, l);
        // Sides turned away from the sun get none of its light: no shadow to look up there.
        float sun = 0.0;
        if (facing > 0.0) {
            sun = facing * SunVisibility(1.0 - min(facing, 1.0));
        }
        vec3 v = normalize(uCameraPos - vWorld);
        vec3 h = normalize(l + v);
        float shininess = mix(8.0, 96.0, uGloss);
        float specular = pow(max(dot(n, h), 0.0), shininess) * uGloss * 0.6;
        // Light from the sky above and bounced off the ground below keeps shaded sides readable.
        vec3 sky = uAmbient + mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5);
        colour = albedo.rgb * (sky + uSunColor * sun + LocalLights(n)) + uSunColor * specular * sun;
    }
    colour += uEmission + albedo.rgb * uEmissionScale;
#if PROJECTED
    if (vProjector.w > 0.0) {
        vec3 p = vProjector.xyz / vProjector.w;
        if (abs(p.x) < 1.0 && abs(p.y) < 1.0 && abs(p.z) < 1.0) {
            vec4 mark = texture(uProjectorTex, p.xy * 0.5 + 0.5) * uProjectorColor;
            colour = mix(colour, mark.rgb, mark.a);
        }
    }
#endif
    float distance = length(uCameraPos - vWorld);
    colour = mix(uFogColor, colour, FogFactor(distance));
    // The haze before the draw distance: far things fade into the sky instead of vanishing.
    float haze = smoothstep(uHaze.x, uHaze.y, distance);
    colour = mix(colour, uHazeColor, haze * haze);
    // Opaque surfaces cover their pixel whatever their texture's alpha: the sky goes behind
    // what is left uncovered.
    fragColor = vec4(colour, uOpaque == 1 ? 1.0 : albedo.a);
}
)";

// Draws the casters as the light sees them, from positions and poses alone. Locations 0 and 3
// match kLitVertex, so the same vertex and instance layout can feed both; changing one shader's
// locations means changing the other's. The lit shader compares its own depth with what is stored
// here, so uShadowMatrix there has to describe the same light view as uLightViewProj here, or
// shadows shift away from their casters. With the default depth range, a clip depth of 0 is stored
// as 0.5, which is what the lit shader's own scaling by 0.5 plus 0.5 arrives at.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * iModel * vec4(aPosition, 1.0);
}
)";

// Depth only: the map has no colour to write.
const char* const kDepthFragment = R"(
void main() {
}
)";

// The screen's triangle for the frame's last pass, with the view ray through each corner:
// across the screen the ray varies linearly, so the fragments get it interpolated instead of
// unprojecting every pixel.
const char* const kBlendVertex = R"(
uniform mat4 uInvViewProj;
out vec2 vUv;
out vec3 vDir;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec2 ndc = corner * 2.0 - 1.0;
    vUv = corner;
    vec4 nearPoint = uInvViewProj * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = uInvViewProj * vec4(ndc, 1.0, 1.0);
    vDir = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// Copies the frame on, blended with the previous one for the motion blur, and puts the sky
// behind it: the world leaves its coverage in alpha (premultiplied, resolved from the samples),
// so the sky is worked out once a pixel, only where the world does not cover it, and its
// smoothed edges against the world come out right.
const char* const kBlendFragment = R"(
in vec2 vUv;
in vec3 vDir;
uniform sampler2D uCurrent;
#if HISTORY
uniform sampler2D uHistory;
uniform float uHistoryWeight;
#endif
uniform int uSkyOn;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uFogColor;
uniform float uFogAmount;
uniform vec3 uToSun;
uniform vec3 uSunColor;
layout(location = 0) out vec4 fragColor;

vec3 Sky(vec3 dir) {
    float y = dir.y;
    vec3 colour = y >= 0.0 ? mix(uHorizon, uTop, sqrt(y)) : mix(uHorizon, uGround, sqrt(-y));
    // The sun: a bright disc with a glow around it.
    float toward = max(dot(dir, uToSun), 0.0);
    if (toward > 0.5 && y > -0.02) {
        float t8 = toward * toward;
        t8 *= t8;
        t8 *= t8;
        float t64 = t8 * t8;
        t64 *= t64;
        t64 *= t64;
        float disc = smoothstep(0.9994, 0.9997, toward);
        colour += uSunColor * (disc * 1.6 + t64 * 0.5 + t8 * 0.18);
    }
    float haze = uFogAmount * (1.0 - smoothstep(0.0, 0.35, abs(y)));
    return mix(colour, uFogColor, haze);
}

void main() {
    vec4 now = texture(uCurrent, vUv);
    vec3 colour = now.rgb;
    if (uSkyOn == 1 && now.a < 0.999) {
        colour += (1.0 - now.a) * Sky(normalize(vDir));
    }
#if HISTORY
    vec3 before = texture(uHistory, vUv).rgb;
    fragColor = vec4(mix(colour, before, uHistoryWeight), 1.0);
#else
    fragColor = vec4(colour, 1.0);
#endif
}
)";

} // namespace cd::shaders
