import { Injectable } from '@angular/core';

type AudioContextClass = typeof AudioContext;

/**
 * The scanner's beeps, generated on the fly. Where the webview has no audio
 * (or refuses it) nothing plays and nothing fails.
 */
@Injectable({ providedIn: 'root' })
export class ScanTones {
  private context: AudioContext | null = null;

  /**
   * Opens the audio context ahead of the first beep: its creation costs tens
   * of milliseconds, which inside a scan would break the key timing. Opened
   * before any key press it starts suspended; `wake` resumes it from one.
   */
  prepare(): void {
    try {
      this.audio();
    } catch {
      // Nothing to prepare without audio.
    }
  }

  /** Lets a prepared context play; cheap, for every key press. */
  wake(): void {
    const ctx = this.context;
    if (ctx && ctx.state === 'suspended') ctx.resume().catch(() => undefined);
  }

  success(): void {
    this.play(880, 0.15, 0.12);
  }

  failure(): void {
    this.play(260, 0.2, 0.25);
  }

  private play(frequency: number, gain: number, seconds: number): void {
    try {
      const ctx = this.audio();
      if (!ctx) return;
      const oscillator = ctx.createOscillator();
      const volume = ctx.createGain();
      oscillator.frequency.value = frequency;
      volume.gain.value = gain;
      oscillator.connect(volume);
      volume.connect(ctx.destination);
      oscillator.start();
      oscillator.stop(ctx.currentTime + seconds);
    } catch {
      // No sound is no failure at the till.
    }
  }

  private audio(): AudioContext | null {
    if (this.context) return this.context;
    const g = globalThis as unknown as {
      AudioContext?: AudioContextClass;
      webkitAudioContext?: AudioContextClass;
    };
    const Ctor = g.AudioContext ?? g.webkitAudioContext;
    if (!Ctor) return null;
    this.context = new Ctor();
    return this.context;
  }
}
