/**
 * The bytes of a file as plain base64 (no "data:" prefix), the way the
 * desktop host takes a document. The browser's own reader encodes a large
 * PDF far faster than a loop over its bytes would.
 */
export function blobBase64(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const address = String(reader.result);
      resolve(address.slice(address.indexOf(',') + 1));
    };
    reader.onerror = () => reject(reader.error ?? new Error('Lecture du document impossible'));
    reader.readAsDataURL(file);
  });
}
