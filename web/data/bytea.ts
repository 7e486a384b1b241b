/** Bytes as PostgreSQL bytea hex text: "\x" and two lowercase hex digits per byte. */
export function toByteaHex(bytes: Uint8Array): string {
  let hex = '\\x';
  for (const byte of bytes) hex += byte.toString(16).padStart(2, '0');
  return hex;
}

/** The bytes of bytea hex text; anything else gives no bytes. */
export function fromByteaHex(text: string): Uint8Array {
  if (!/^\\x([0-9a-fA-F]{2})*$/.test(text)) return new Uint8Array(0);
  const bytes = new Uint8Array((text.length - 2) / 2);
  for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(text.slice(2 + 2 * i, 4 + 2 * i), 16);
  return bytes;
}
