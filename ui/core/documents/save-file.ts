/**
 * Hands a file to the webview as a download under `fileName`: a plain
 * browser saves it, and the desktop host's webview saves it in the user's
 * download folder under the same name.
 */
export function saveFile(file: Blob, fileName: string): void {
  const url = URL.createObjectURL(file);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The click has handed the file over; the address can go after this turn.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
