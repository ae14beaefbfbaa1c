import type { NaturePalette } from './nature-palettes';

/**
 * A product picture for products without one: a shopping basket on a soft
 * background, drawn in the nature's palette, as an inline SVG address.
 */
export function defaultProductImage(p: NaturePalette): string {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200">
<defs>
<linearGradient id="bg" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${p.bgLight}"/><stop offset="1" stop-color="${p.bgDark}"/></linearGradient>
<linearGradient id="body" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${p.primaryLight}"/><stop offset="1" stop-color="${p.primaryDark}"/></linearGradient>
</defs>
<rect width="200" height="200" rx="24" fill="url(#bg)"/>
<ellipse cx="100" cy="158" rx="58" ry="9" fill="${p.shadow}"/>
<rect x="78" y="62" width="26" height="34" rx="5" fill="${p.accentPeek}"/>
<circle cx="118" cy="76" r="15" fill="${p.sparkle}"/>
<path d="M70 92 L92 52" stroke="${p.primaryDark}" stroke-width="7" stroke-linecap="round" fill="none"/>
<path d="M130 92 L108 52" stroke="${p.primaryDark}" stroke-width="7" stroke-linecap="round" fill="none"/>
<path d="M44 90 H156 L142 150 Q140 156 134 156 H66 Q60 156 58 150 Z" fill="url(#body)"/>
<path d="M78 104 V142 M100 104 V142 M122 104 V142" stroke="${p.bgLight}" stroke-width="5" stroke-linecap="round" opacity="0.7"/>
<circle cx="160" cy="46" r="5" fill="${p.sparkle}"/><circle cx="40" cy="60" r="3.5" fill="${p.accentPeek}"/>
</svg>`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

/** The picture to show for a product: its own, unless blank or the backend's "no picture" mark. */
export function productImage(path: string | null | undefined, fallback: () => string): string {
  return path && path.trim() !== '' && !path.includes('default.png') ? path : fallback();
}
