/*
 * Paints a lit sphere pixel by pixel inside a shader callback, working in units of the body's
 * radius. For each pixel it layers the far half of the ring, the atmosphere, the body and the near
 * half of the ring, in that order. The body's colour comes from a surface function sampled at a
 * turned normal, while lighting uses the unturned one, so tilt and spin move the texture and leave
 * the light where it is.
 */
#include "tools/artgen/Sphere.h"

#include "tools/artgen/Image.h"

namespace artgen {

namespace {

// Light comes from the upper left and a little in front, the same for every
// sprite so the whole game is lit by one sun.
const Vec3 kLight = Vec3{-0.62f, -0.55f, 0.56f}.normalized();
// Halfway between the light and a viewer looking straight along z, for the highlight. It is built
// from kLight and so must stay below it.
const Vec3 kHalf = (kLight + Vec3{0, 0, 1}).normalized();

// Rotates about the x axis by tilt, then about the y axis by spin. Swapping the two gives a
// different orientation.
Vec3 turn(const Vec3& n, float tilt, float spin) {
    float ct = std::cos(tilt), st = std::sin(tilt);
    Vec3 a{n.x, n.y * ct - n.z * st, n.y * st + n.z * ct};
    float cs = std::cos(spin), ss = std::sin(spin);
    return {a.x * cs + a.z * ss, a.y, -a.x * ss + a.z * cs};
}

Vec3 sphereNormal(float dx, float dy) {
    float d2 = dx * dx + dy * dy;
    // Points outside the disc are pulled back to the silhouette with z = 0. Soft edge pixels and
    // the bump samples can land there, and the square root below would otherwise get a negative
    // number.
    if (d2 >= 1.0f) {
        float d = std::sqrt(d2);
        return {dx / d, dy / d, 0.0f};
    }
    return {dx, dy, std::sqrt(1.0f - d2)};
}

Rgba ringAt(const Ring& ring, float dx, float dy, float r, bool& front) {
    float c = std::cos(-ring.angle), s = std::sin(-ring.angle);
    // Undoes the ring's rotation: u runs along the long axis and v along the flattened one. Since
    // y grows downwards, positive v is the lower half, which passes in front of the planet.
    float u = dx * c - dy * s, v = dx * s + dy * c;
    front = v > 0;
    // Dividing v by flatten turns the ellipse back into circles. With flatten at 0.3, a point at u
    // = 0, v = 0.45 lies at ring radius 1.5.
    float rr = std::sqrt(u * u + (v / ring.flatten) * (v / ring.flatten));
    if (rr < ring.inner - 0.05f || rr > ring.outer + 0.05f) return {0, 0, 0, 0};
    // The soft rims reach slightly past both limits, so the radius is clamped to keep the colour
    // function within its promised range.
    Rgba col = ring.colour(std::clamp(rr, ring.inner, ring.outer));
    // One pixel of soft edge at both rims, measured along the flattened axis.
    float px = 1.0f / (r * ring.flatten);
    float edge = smoothstep(ring.inner - px, ring.inner + px, rr) *
                 (1.0f - smoothstep(ring.outer - px, ring.outer + px, rr));
    // The side away from the light is a little darker.
    float shade = 0.8f + 0.35f * clamp01(-u * 0.5f + 0.5f);
    return {col.r * shade, col.g * shade, col.b * shade, col.a * edge};
}

}  // namespace

// The surface function must be set because it is called for every covered pixel; outline and ring
// are optional.
void paintSphere(Image& img, float cx, float cy, float r, const SphereLook& look, int samples) {
    img.shade([&](float x, float y) {
        float dx = (x - cx) / r, dy = (y - cy) / r;
        float d = std::sqrt(dx * dx + dy * dy);
        float k = 1.0f;
        if (look.outline) k = look.outline(std::atan2(dy, dx));
        // Distance relative to the outline in this direction, so 1 is the edge even on an uneven
        // asteroid.
        float dn = d / k;
        Rgba out{0, 0, 0, 0};

        bool ringFront = false;
        Rgba ringCol{0, 0, 0, 0};
        if (look.ring) ringCol = ringAt(*look.ring, dx, dy, r, ringFront);
        if (!ringFront) out = over(ringCol, out);

        if (look.atmosphere.a > 0 && dn > 0.9f) {
            float outside = std::max(dn - 1.0f, 0.0f);
            float fall = std::exp(-outside / look.atmosphereSize);
            float toward = d > 0 ? (-(dx * kLight.x + dy * kLight.y) / d) : 0.0f;
            float lit = 0.55f + 0.45f * toward;
            // A haze that builds up just inside the edge and fades away outside it.
            float a = look.atmosphere.a * fall * fall * lit * smoothstep(0.9f, 1.0f, dn);
            out = over(look.atmosphere.withAlpha(clamp01(a)), out);
        }

        // Edge coverage from the distance in pixels: exactly on the outline gives 0.5, half a
        // pixel inside gives 1 and half a pixel outside gives 0.
        float cover = clamp01((1.0f - dn) * r * k + 0.5f);
        if (cover > 0) {
            float sx = dx / k, sy = dy / k;
            Vec3 n = sphereNormal(sx, sy);
            SurfacePoint sp = look.surface(turn(n, look.tilt, look.spin));
            Rgba col;
            if (look.unlit) {
                float limb = 0.55f + 0.45f * std::pow(n.z, 0.6f);
                col = {sp.albedo.r * limb + sp.emission.r, sp.albedo.g * limb + sp.emission.g,
                       sp.albedo.b * limb + sp.emission.b, 1};
            } else {
                if (look.bump > 0) {
                    // The height slope is measured from two more surface samples 1.5 pixels away,
                    // so bump lighting triples the calls to the surface function.
                    float e = 1.5f / r;
                    auto heightAt = [&](float ax, float ay) {
                        return look.surface(turn(sphereNormal(ax, ay), look.tilt, look.spin)).height;
                    };
                    float gx = (heightAt(sx + e, sy) - sp.height) / e;
                    float gy = (heightAt(sx, sy + e) - sp.height) / e;
                    // Bumps fade out where n.z drops below a third, since samples near the limb
                    // get pulled to the silhouette and give unreliable slopes.
                    float fade = clamp01(n.z * 3.0f);
                    n = Vec3{n.x - look.bump * gx * 0.02f * fade, n.y - look.bump * gy * 0.02f * fade, n.z}
                            .normalized();
                }
                float ndl = n.dot(kLight);
                // Starting at -0.25 lets light creep a little past the terminator; squaring then
                // keeps that part dim.
                float diff = smoothstep(-0.25f, 1.0f, ndl);
                diff = diff * diff * 1.15f;
                const Rgba sun{1.0f, 0.97f, 0.92f, 1};
                float amb = look.ambient;
                float nightMix = (1.0f - smoothstep(-0.1f, 0.45f, ndl)) * 0.35f;
                col.r = sp.albedo.r * (amb + diff * sun.r) + look.night.r * nightMix;
                col.g = sp.albedo.g * (amb + diff * sun.g) + look.night.g * nightMix;
                col.b = sp.albedo.b * (amb + diff * sun.b) + look.night.b * nightMix;
                if (sp.specular > 0 && ndl > 0) {
                    float shine = sp.specular * std::pow(std::max(0.0f, n.dot(kHalf)), sp.shininess);
                    col = col + Rgba{shine, shine, shine * 0.95f, 0};
                }
                float fres = std::pow(1.0f - std::max(0.0f, n.z), 2.5f);
                float planar = std::sqrt(n.x * n.x + n.y * n.y);
                // The sign tells the lit side from the far side. After clamping, at most one of
                // the two rim lights is above zero.
                float toward = planar > 0 ? (n.x * kLight.x + n.y * kLight.y) / planar : 0.0f;
                float rimLit = fres * clamp01(toward) * look.rimStrength;
                float rimBack = fres * clamp01(-toward) * look.backRimStrength;
                col = col + look.rim * rimLit + look.backRim * rimBack;
                col = col + sp.emission;
                col.a = 1;
            }
            // Coverage alone decides the final alpha, whatever the colour sums above left in it.
            col.a = cover;
            out = over(col, out);
        }
        if (ringFront) out = over(ringCol, out);
        return out;
    }, samples);
}

}  // namespace artgen
