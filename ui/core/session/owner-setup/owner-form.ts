import type { AbstractControl, ValidationErrors, ValidatorFn } from '@angular/forms';

/** The owner's password: long enough to guard the whole account. */
export const OWNER_PASSWORD_MIN_LENGTH = 8;

/** Both password fields must hold the same text. */
export const samePasswords: ValidatorFn = (group: AbstractControl): ValidationErrors | null => {
  const password = group.get('password')?.value;
  const confirmation = group.get('confirmation')?.value;
  return confirmation && password !== confirmation ? { mismatch: true } : null;
};

/** A text field that holds only spaces counts as empty. */
export const notBlank: ValidatorFn = (control: AbstractControl): ValidationErrors | null =>
  typeof control.value === 'string' && control.value.trim() === '' ? { required: true } : null;
